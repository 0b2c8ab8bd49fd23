#include "profile/profile_config.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "profile/test_sections.h"

namespace kesto {
namespace {

using python::XmlElement;

constexpr std::string_view enable_attribute = "Enable";
constexpr Int always_enabled_item = 0;

// A number in one of the two lists: it may be absent, but not malformed.
Int strict_decimal(const XmlElement& element, std::string_view attr, Int when_absent) {
  const auto text = element.attribute(attr);
  if (!text) return when_absent;
  if (const auto number = parse_decimal(*text)) return *number;
  throw std::invalid_argument(fmt::format("{}=\"{}\" is not a decimal integer", attr, *text));
}

}  // namespace

ProfileConfig::ProfileConfig(const Object& path, const std::optional<std::string>& profile_name) : xml_path(path) {
  load(python::from_python<std::optional<Path>>(path));
  change_profile(profile_name);
}

void ProfileConfig::load(const std::optional<Path>& path) {
  if (!path || !is_file(*path)) return;
  const auto parsed = python::XmlTree::read(*path);
  root = parsed.root();
  tree = parsed;
}

void ProfileConfig::change_profile(const std::optional<std::string>& name) {
  const std::vector<XmlElement> nodes = children(root, "Panel_Probe");
  if (nodes.empty()) {
    profile = Found();
    return;
  }
  const auto named = std::ranges::find_if(
      nodes, [&](const XmlElement& node) { return name && !name->empty() && node.attribute("Name") == name; });
  profile = named != nodes.end() ? *named : nodes.front();
}

bool ProfileConfig::save(const std::optional<Path>& path) const {
  const auto document = tree;
  if (!document) throw std::invalid_argument("no profile file is loaded");
  const auto target = path && !path->empty() ? path : python::from_python<std::optional<Path>>(Object(xml_path));
  if (!target || target->empty()) throw std::invalid_argument("there is no path to save the profile file to");
  replace_file(*target, document->serialize_for_reading());
  return true;
}

bool ProfileConfig::get_test_enable(Int idx) const {
  return idx == always_enabled_item || read(switched_section(idx), enable_attribute, to_bool).value_or(false);
}

bool ProfileConfig::set_test_enable(Int idx, bool enabled) {
  const Found section = switched_section(idx);
  if (section) section->set_attribute(enable_attribute, enabled ? "True" : "False");
  return section.has_value();
}

std::optional<SectionRecord> ProfileConfig::dump_section(std::string_view section) const {
  const Found element = sec(section);
  if (!element) return std::nullopt;
  return section_record(*element);
}

bool ProfileConfig::apply_section(std::string_view section, const std::optional<AttributeEdits>& attrs,
                                  const std::optional<ChildEdits>& children) {
  const Found element = sec(section);
  if (element) edit_section(*element, attrs, children);
  return element.has_value();
}

python::Object ProfileConfig::sensor_9region_data(Int screen, Int region, std::string_view attr,
                                                  const Object& fallback) const {
  return read_or(child(screendata("SENSOR_9Region", screen), "RegionData", region), attr, parse_decimal, fallback);
}

python::Object ProfileConfig::selfcap_data(Int screen, Int item, std::string_view attr, const Object& fallback) const {
  const Found element = child(screendata("SENSOR_Selfcap", screen), "RefDeltaData", item);
  if (attr == "DoCheck") return read_or(element, attr, to_bool, fallback);
  return read_or(element, attr, parse_decimal, fallback);
}

std::vector<VoltageEntry> ProfileConfig::hw_voltage_data() const {
  std::vector<VoltageEntry> entries;
  for (const XmlElement& data : children(sec("HW_VoltageCurrent"), "Data")) {
    entries.push_back({.name = data.attribute("Name").value_or(""),
                       .check = read(data, "Check", to_bool).value_or(false),
                       .value = strict_decimal(data, "Value", 0),
                       .unit = data.attribute("Unit").value_or(""),
                       .percent = strict_decimal(data, "Percent", 0)});
  }
  return entries;
}

std::vector<DrawPattern> ProfileConfig::filldraw_patterns() const {
  std::vector<DrawPattern> patterns;
  for (const XmlElement& data : children(sec("INTEGRATE_FillInDraw"), "Data")) {
    const DrawPattern& pattern = patterns.emplace_back();
    pattern.set("x_start", strict_decimal(data, "X_Start", 0));
    pattern.set("y_start", strict_decimal(data, "Y_Start", 0));
    pattern.set("x_stop", strict_decimal(data, "X_Stop", 0));
    pattern.set("y_stop", strict_decimal(data, "Y_Stop", 0));
    pattern.set("width", strict_decimal(data, "WIDTH", 80));
  }
  return patterns;
}

ProfileConfig::Found ProfileConfig::child(const Found& parent, std::string_view tag, Int index) {
  const std::vector<XmlElement> found = children(parent, tag);
  // A negative index never counts from the end.
  if (index < 0 || index >= std::ssize(found)) return std::nullopt;
  return found[index];
}

std::vector<XmlElement> ProfileConfig::children(const Found& parent, std::string_view tag) {
  // A copy, as `parent` may be a field that another thread replaces meanwhile.
  return parent ? XmlElement(*parent).children(tag) : std::vector<XmlElement>();
}

ProfileConfig::Found ProfileConfig::switched_section(Int idx) const {
  if (idx <= always_enabled_item || idx >= std::ssize(test_sections)) return std::nullopt;
  return sec(test_sections[idx]);
}

}  // namespace kesto
