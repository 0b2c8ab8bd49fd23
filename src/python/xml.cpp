#include "python/xml.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>

namespace kesto::python {
namespace {

Object element_tree() { return import_module<"xml.etree.ElementTree">(); }

XmlTree tree_of(const XmlElement& root) { return call_method<XmlTree, "ElementTree">(element_tree(), root); }

Object tag_of(const XmlElement& element) { return get_attribute<Object, "tag">(element.object()); }

bool equal(const Object& one, const Object& other) {
  return check(enter(PyObject_RichCompareBool, one.get(), other.get(), Py_EQ)) != 0;
}

// Compared as objects, since the tag of a comment that the host has added is no text.
bool has_tag(const XmlElement& element, const Object& tag) { return equal(tag_of(element), tag); }

[[noreturn]] void refuse(std::string_view message) {
  throw Error(get_attribute<Object, "ParseError">(element_tree()).get(), message);
}

// The open elements, counted while the parser meets them. The parser calls its target's `start` and `end` by name,
// and these two hand each call on to the interpreter's TreeBuilder.
struct OpenElements {
  Object start;
  Object end;
  int count = 0;
};

constexpr const char* open_elements_name = "kesto.python.OpenElements";

OpenElements& open_elements(PyObject* capsule) {
  return *static_cast<OpenElements*>(PyCapsule_GetPointer(capsule, open_elements_name));
}

void forget_open_elements(PyObject* capsule) { delete &open_elements(capsule); }

// An event of the parser, as a function of the interpreter's. An exception ends the parse, and `feed` raises it.
template <PyObject* (*handle)(OpenElements&, PyObject*)>
PyObject* parser_event(PyObject* capsule, PyObject* arguments) {
  try {
    return handle(open_elements(capsule), arguments);
  } catch (const std::exception&) {
    Error::current().restore();
    return nullptr;
  }
}

PyObject* start_element(OpenElements& open, PyObject* arguments) {
  if (++open.count > max_xml_depth) refuse(fmt::format("the elements nest deeper than {} levels", max_xml_depth));
  return enter(PyObject_Call, open.start.get(), arguments, nullptr);
}

PyObject* end_element(OpenElements& open, PyObject* arguments) {
  --open.count;
  return enter(PyObject_Call, open.end.get(), arguments, nullptr);
}

PyMethodDef start_event{"start", parser_event<start_element>, METH_VARARGS, nullptr};
PyMethodDef end_event{"end", parser_event<end_element>, METH_VARARGS, nullptr};

Object function_of(PyMethodDef& event, const Object& capsule) {
  return Object::adopt(enter(PyCFunction_NewEx, &event, capsule.get(), nullptr));
}

// A target for the parser that builds what its own TreeBuilder builds, and ends the parse at the first element that
// opens one level deeper than max_xml_depth. So the tree of a deep document, closed or not, holds only its first
// levels, however long the document is. It has no `comment` and no `pi`, so the parser drops both, as for its own
// TreeBuilder.
Object depth_limited_builder() {
  const auto builder = call_method<Object, "TreeBuilder">(element_tree());
  auto open = std::make_unique<OpenElements>(
      OpenElements{.start = get_attribute<Object, "start">(builder), .end = get_attribute<Object, "end">(builder)});
  const Object capsule =
      Object::adopt(enter(PyCapsule_New, static_cast<void*>(open.get()), open_elements_name, forget_open_elements));
  static_cast<void>(open.release());  // The capsule owns it now.
  return call_method<Object, "SimpleNamespace">(
      import_module<"types">(), Keyword{"start", function_of(start_event, capsule)},
      Keyword{"end", function_of(end_event, capsule)}, Keyword{"data", get_attribute<Object, "data">(builder)},
      Keyword{"close", get_attribute<Object, "close">(builder)});
}

// Builds the tree while the document arrives. The parser of the interpreter, in C, raises its errors as they are:
// the pull parser of the same module would keep each in a reference cycle with the caller's frames.
class Reader {
 public:
  Reader() : parser_(call_method<Object, "XMLParser">(element_tree(), Keyword{"target", depth_limited_builder()})) {}

  void feed(ByteView piece) { call_method<void, "feed">(parser_, piece); }

  XmlTree close() { return tree_of(call_method<XmlElement, "close">(parser_)); }

 private:
  Object parser_;
};

// An element's content as a reader gets it back: the text before its first child element, and each child element
// with the text after it. No comment or instruction is read back, so its own text is lost and its tail joins the
// text before it.
struct Content {
  std::string text;
  std::vector<std::pair<XmlElement, std::string>> elements;
};

Content content_of(const XmlElement& element) {
  // The writer's own test: an element with one of these two tags is written as a comment or an instruction.
  const Object module = element_tree();
  const auto comment = get_attribute<Object, "Comment">(module);
  const auto instruction = get_attribute<Object, "ProcessingInstruction">(module);
  Content content{.text = element.text().value_or(""), .elements = {}};
  for (const XmlElement& child : element.children()) {
    const Object tag = tag_of(child);
    if (tag.get() != comment.get() && tag.get() != instruction.get()) content.elements.emplace_back(child, "");
    (content.elements.empty() ? content.text : content.elements.back().second) += child.tail().value_or("");
  }
  return content;
}

// The (name, value) pairs, in the writer's order: the host's own kind of element may give its attributes as a view,
// and views compare as sets. And as objects, like the tags: the host may name an attribute by a QName, which reads
// back as its text.
std::vector<Object> attribute_items(const XmlElement& element) {
  return from_python<std::vector<Object>>(call_method<Object, "items">(element.object()));
}

bool is_qname(const Object& object) {
  const auto qname = get_attribute<Object, "QName">(element_tree());
  return check(enter(PyObject_IsInstance, object.get(), qname.get())) != 0;
}

// Whether a tag names an element, as text or a QName, rather than marking a comment or an instruction.
bool is_name(const Object& tag) { return PyUnicode_Check(tag.get()) != 0 || is_qname(tag); }

// The text of a tag, or of an attribute's name or value, which the host may give as a QName. Anything else but text
// is a TypeError, as from the writer.
std::string plain_text(const Object& object) {
  return is_qname(object) ? get_attribute<std::string, "text">(object) : from_python<std::string>(object);
}

// An element as a message names it: by its tag's text, or "?" for a comment or an instruction.
std::string name_of(const XmlElement& element) {
  const Object tag = tag_of(element);
  return is_name(tag) ? plain_text(tag) : "?";
}

// Whether `read`, parsed from the document written of `written`, is the same tree. A tail of the root lies outside
// the document, and is not compared. The recursion ends within max_xml_depth levels, as the tree that was read does.
bool alike(const XmlElement& written, const XmlElement& read) {
  if (!has_tag(read, tag_of(written))) return false;
  if (!std::ranges::equal(attribute_items(written), attribute_items(read), equal)) return false;
  const Content own = content_of(written);
  const Content back = content_of(read);
  return own.text == back.text &&
         std::ranges::equal(own.elements, back.elements, [](const auto& one, const auto& other) {
           return one.second == other.second && alike(one.first, other.first);
         });
}

XmlElement new_element(const Object& tag) { return call_method<XmlElement, "Element">(element_tree(), tag); }

// Whether `probe`, written as the one element of a document, reads back as it is.
bool reads_back(const XmlElement& probe) {
  const XmlElement holder = new_element(to_python("probe"));
  call_method<void, "append">(holder.object(), probe);
  return try_except(
      PyExc_Exception, [&] { return alike(holder, XmlTree::parse(tree_of(holder).serialize()).root()); },
      [](const Error&) { return false; });
}

// Whether an attribute, its name and value as the host gave them, reads back as it is.
bool attribute_reads_back(const Object& name, const Object& value) {
  const XmlElement probe = new_element(to_python("probe"));
  call_method<void, "set">(probe.object(), name, value);
  return reads_back(probe);
}

// The element with its own tag, attributes, text and tail, but none of its children.
XmlElement alone(const XmlElement& element) {
  const auto copy = call_method<XmlElement, "copy">(import_module<"copy">(), element);
  check(enter(PySequence_DelSlice, copy.object().get(), Py_ssize_t{0}, PY_SSIZE_T_MAX));
  return copy;
}

XmlElement holding_text(const std::optional<std::string>& text) {
  const XmlElement probe = new_element(to_python("probe"));
  set_attribute<"text">(probe.object(), text);
  return probe;
}

// What of this element, children aside, keeps its document from reading back as it is.
std::string fault_of(const XmlElement& element, const std::string& where, const std::string& parent) {
  const Object tag = tag_of(element);
  if (!is_name(tag)) return fmt::format("a comment or instruction in {} cannot be written", parent);
  if (!reads_back(new_element(tag))) {
    return fmt::format("an element in {} has the tag {:?}, which a file cannot hold under that name", parent,
                       plain_text(tag));
  }
  for (const Object& item : attribute_items(element)) {
    const auto [name_object, value_object] = from_python<std::pair<Object, Object>>(item);
    if (attribute_reads_back(name_object, value_object)) continue;
    const std::string name = plain_text(name_object);
    const std::string value = plain_text(value_object);
    if (!xml_can_hold(name, "")) {
      return fmt::format("{} has an attribute named {:?}, which a file cannot hold under that name", where, name);
    }
    if (!xml_can_hold(name, value)) {
      return fmt::format("attribute {:?} of {} holds {:?}, which XML cannot hold", name, where, value);
    }
    // Its text reads back, so the value is a QName in a namespace. The writer declares a prefix for the namespace on
    // the root and writes the prefix before the name, and a reader gives back that text.
    return fmt::format("attribute {:?} of {} holds the QName {:?}, whose namespace a file cannot give back", name,
                       where, value);
  }
  if (!reads_back(holding_text(element.text()))) {
    return fmt::format("the text of {} holds a character that XML cannot hold", where);
  }
  if (!reads_back(holding_text(element.tail()))) {
    return fmt::format("the text after {} holds a character that XML cannot hold", where);
  }
  return fmt::format("{} cannot be written as XML", where);
}

// The first element in document order that keeps the tree from reading back as it is, and what of it does.
std::optional<std::string> first_fault(const XmlElement& root) {
  // A deep element is named by the first levels and its own tag.
  constexpr int named_levels = 4;
  struct Place {
    XmlElement element;
    std::string where;
    std::string parent;
    std::string trunk;
    int depth;
  };
  std::vector<Place> pending{{root, name_of(root), "the document", name_of(root), 1}};
  while (!pending.empty()) {
    const Place place = std::move(pending.back());
    pending.pop_back();
    if (place.depth > max_xml_depth) {
      return fmt::format("{} lies deeper than {} levels", place.where, max_xml_depth);
    }
    if (!reads_back(alone(place.element))) return fault_of(place.element, place.where, place.parent);
    std::vector<XmlElement> children = place.element.children();
    std::ranges::reverse(children);  // So that the first child comes next.
    for (const XmlElement& child : children) {
      const std::string name = name_of(child);
      const bool named_whole = place.depth < named_levels;
      const std::string where =
          named_whole ? fmt::format("{}/{}", place.where, name) : fmt::format("{}/.../{}", place.trunk, name);
      pending.push_back({child, where, place.where, named_whole ? where : place.trunk, place.depth + 1});
    }
  }
  return std::nullopt;
}

std::string text_of(const Error& error) {
  return call<std::string>(Object::borrow(reinterpret_cast<PyObject*>(&PyUnicode_Type)), error.value());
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
  Reader reader;
  reader.feed(document);
  return reader.close();
}

XmlTree XmlTree::read(const Path& path) {
  Reader reader;
  read_pieces(path, [&](ByteView piece) {
    reader.feed(piece);
    handle_signals();
  });
  return reader.close();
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

Bytes XmlTree::serialize_for_reading() const {
  const XmlElement top = root();
  std::string complaint;  // The reader's, when it refused the document.
  const auto document = try_except(
      PyExc_Exception,
      [&]() -> std::optional<Bytes> {
        Bytes written = serialize();
        if (alike(top, parse(written).root())) return written;
        return std::nullopt;
      },
      [&](const Error& error) -> std::optional<Bytes> {
        // A value of another type than text, which the writer names.
        if (error.is(PyExc_TypeError)) throw error;
        complaint = text_of(error);
        return std::nullopt;
      });
  if (document) return *document;
  if (const auto fault = first_fault(top)) throw std::invalid_argument(*fault);
  throw std::invalid_argument(complaint.empty() ? "the document would not read back as it is"
                                                : fmt::format("the document would not read back: {}", complaint));
}

bool xml_can_hold(std::string_view name, std::string_view value) {
  return attribute_reads_back(to_python(name), to_python(value));
}

}  // namespace kesto::python
