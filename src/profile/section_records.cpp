#include "profile/section_records.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace kesto {
namespace {

using python::from_python;
using python::to_python;
using python::XmlElement;

// The walks are recursive, and a file may nest deeper than any stack.
constexpr int max_depth = 1000;

void check_depth(int depth) {
  if (depth > max_depth) throw python::Error(PyExc_RecursionError, "the section is nested too deeply");
}

void fill_record(const ElementRecord& record, const XmlElement& element, int depth) {
  check_depth(depth);
  const python::Dict<std::string, std::string> attrs;
  for (const auto& [name, value] : element.attributes()) attrs.set(name, value);
  record.set("attrs", attrs.object());

  std::vector<ElementRecord> children;
  for (const XmlElement& child : element.children()) {
    const ElementRecord& child_record = children.emplace_back();
    child_record.set("tag", to_python(child.tag()));
    fill_record(child_record, child, depth + 1);
  }
  record.set("children", to_python(children));
}

void edit_attributes(const XmlElement& element, const AttributeEdits& edits) {
  for (const auto& [key, value] : edits.items()) {
    const auto name = from_python<std::string>(key);
    const std::string text = python::str(value);
    if (!python::xml_can_hold(name, text)) {
      throw std::invalid_argument(
          fmt::format("an XML file cannot hold the attribute {}={}", python::repr(key), python::repr(value)));
    }
    element.set_attribute(name, text);
  }
}

void edit_children(const XmlElement& element, const ChildEdits& edits, int depth) {
  const std::vector<XmlElement> children = element.children();
  for (std::size_t i = 0; i < std::min(children.size(), edits.size()); ++i) {
    check_depth(depth + 1);
    const ElementRecord entry(edits[i]);
    edit_attributes(children[i], AttributeEdits(entry.at("attrs")));
    if (const auto deeper = entry.find("children"); deeper && !deeper->is_none()) {
      edit_children(children[i], from_python<ChildEdits>(*deeper), depth + 1);
    }
  }
}

}  // namespace

SectionRecord section_record(const XmlElement& section) {
  const SectionRecord record;
  fill_record(record, section, 0);
  return record;
}

void edit_section(const XmlElement& section, const std::optional<AttributeEdits>& attrs,
                  const std::optional<ChildEdits>& children) {
  if (attrs) edit_attributes(section, *attrs);
  if (children) edit_children(section, *children, 0);
}

}  // namespace kesto
