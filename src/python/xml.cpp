#include "python/xml.h"

namespace kesto::python {
namespace {

Object element_tree() { return import_module<"xml.etree.ElementTree">(); }

XmlTree tree_of(const XmlElement& root) { return call_method<XmlTree, "ElementTree">(element_tree(), root); }

// Compared as objects, since the tag of a comment that the host has added is no text.
bool has_tag(const XmlElement& element, const Object& tag) {
  const auto own = get_attribute<Object, "tag">(element.object());
  return check(enter(PyObject_RichCompareBool, own.get(), tag.get(), Py_EQ)) != 0;
}

}  // namespace

std::vector<XmlElement> XmlElement::children() const { return from_python<std::vector<XmlElement>>(Object(object())); }

std::vector<XmlElement> XmlElement::children(std::string_view tag) const {
  const Object wanted = to_python(tag);
  std::vector<XmlElement> found = children();
  std::erase_if(found, [&](const XmlElement& element) { return !has_tag(element, wanted); });
  return found;
}

XmlTree XmlTree::parse(ByteView document) {
  return tree_of(call_method<XmlElement, "fromstring">(element_tree(), document));
}

Bytes XmlTree::serialize() const {
  Bytes document;
  for (const Byte byte : call_method<Bytes, "tostring">(element_tree(), root(), "utf-8")) {
    // The writer leaves a carriage return in an element's text bare, and a parser would read a line feed.
    if (byte == '\r') {
      append(document, as_bytes("&#13;"));
    } else {
      document.push_back(byte);
    }
  }
  return document;
}

bool xml_can_hold(std::string_view name, std::string_view value) {
  const auto probe = call_method<XmlElement, "Element">(element_tree(), "probe");
  probe.set_attribute(name, value);
  return try_except(
      PyExc_Exception,
      [&] { return XmlTree::parse(tree_of(probe).serialize()).root().attributes() == probe.attributes(); },
      [](const Error&) { return false; });
}

}  // namespace kesto::python
