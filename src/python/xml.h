// The interpreter's xml.etree.ElementTree. Hosts walk and change these objects too, so they are the real ones.
//
// Its parser drops comments and processing instructions, opens no external entity and stops an entity that swells
// without bound. A malformed document is its ParseError.
#pragma once

#include "python/call.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kesto::python {

class XmlElement : public Handle {
 public:
  using Handle::Handle;

  // Names and values, in the order of the document.
  using Attributes = std::vector<std::pair<std::string, std::string>>;

  std::string tag() const { return get<std::string, "tag">(); }

  Attributes attributes() const { return call<Attributes, "items">(); }
  std::optional<std::string> attribute(std::string_view name) const {
    return call<std::optional<std::string>, "get">(name);
  }
  void set_attribute(std::string_view name, std::string_view value) const { call<void, "set">(name, value); }

  // The direct children: all of them, or those with exactly this tag, which is never taken for a path.
  std::vector<XmlElement> children() const;
  std::vector<XmlElement> children(std::string_view tag) const;
};

class XmlTree : public Handle {
 public:
  using Handle::Handle;

  // The document's declaration or byte order mark tells its encoding.
  static XmlTree parse(ByteView document);

  XmlElement root() const { return call<XmlElement, "getroot">(); }

  // UTF-8, without a declaration.
  Bytes serialize() const;
};

// Whether an attribute reads back unchanged from a serialized tree. An element takes any name and any value, also
// those that leave its document malformed.
bool xml_can_hold(std::string_view name, std::string_view value);

}  // namespace kesto::python
