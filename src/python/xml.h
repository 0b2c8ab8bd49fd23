// The interpreter's xml.etree.ElementTree. Hosts walk and change these objects too, so they are the real ones.
//
// Its parser drops comments and processing instructions, opens no external entity and stops an entity that swells
// without bound. A malformed document is its ParseError.
#pragma once

#include "python/call.h"

#include "base/files.h"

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

  // The text before the first child, and the text after the element's end.
  std::optional<std::string> text() const { return get<std::optional<std::string>, "text">(); }
  std::optional<std::string> tail() const { return get<std::optional<std::string>, "tail">(); }

  Attributes attributes() const { return call<Attributes, "items">(); }
  std::optional<std::string> attribute(std::string_view name) const {
    return call<std::optional<std::string>, "get">(name);
  }
  void set_attribute(std::string_view name, std::string_view value) const { call<void, "set">(name, value); }

  // The direct children: all of them, or those with exactly this tag, which is never taken for a path.
  std::vector<XmlElement> children() const;
  std::vector<XmlElement> children(std::string_view tag) const;
};

// The writer takes one step of recursion for each level of nesting, and the interpreter allows about a thousand, of
// which the host uses some. So the reader refuses a document that nests deeper than this, and the writer never meets
// one that it cannot write.
inline constexpr int max_xml_depth = 256;

class XmlTree : public Handle {
 public:
  using Handle::Handle;

  // The document's declaration or byte order mark tells its encoding. Both parse as the document arrives, so a
  // malformed one fails at its first bad byte, and one that nests deeper than max_xml_depth at its first element too
  // deep, with a ParseError. The tree ends there, but the parser reads on to the end of the bytes that it was given,
  // so only `read`, which gives it the file in pieces, stops within the piece of the fault, whatever the file's size.
  // `read` runs the handlers of signals between its pieces, so that Ctrl-C ends a long one.
  static XmlTree parse(ByteView document);
  static XmlTree read(const Path& path);

  XmlElement root() const { return call<XmlElement, "getroot">(); }

  // UTF-8, without a declaration.
  Bytes serialize() const;

  // The same, once `parse` has taken it back as this tree: the same tags, attributes in their order, texts and
  // children. No comment or instruction is read back, so each counts for its tail alone, as in the written text. A
  // tree that no document holds as it is, which the host may have made, is a ValueError that names the element and
  // the attribute at fault: a control character in a value, a blank in a name, an attribute that declares a
  // namespace or reads back under another name, such as xmlns, xmlns:n or xml:lang, or a value that is a QName in a
  // namespace, which reads back as text under a prefix.
  Bytes serialize_for_reading() const;
};

// Whether an attribute reads back unchanged from a serialized tree. An element takes any name and any value, also
// those that leave its document malformed.
bool xml_can_hold(std::string_view name, std::string_view value);

}  // namespace kesto::python
