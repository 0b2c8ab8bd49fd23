/*
 * Judges measured node values against the rules of one file and keeps the outcome for the host.
 * parse_cfg replaces the rule list, the mode and the no-rule flag together; the checks then copy
 * the list through current_rules and hand it to finding_for. An absent list is a finding of its
 * own, NOCFG, and differs from an empty one. check_plane also stores a word and a note for each
 * node, in tables that it fills as it goes.
 */
#include "judge_api/nodes_config.h"

#include <algorithm>
#include <exception>

namespace kesto {
namespace {

using python::from_python;
using python::Object;

// A side of exactly 1000 nodes is still judged; 1001 gives EXCEPTION before any field changes.
constexpr Int largest_plane_side = 1000;

// False when the file cannot be read whole; `file` then holds the mode and the flag that the lines before that set.
bool load_rule_file(const std::optional<Path>& path, RuleFile& file) {
  if (!path || !is_file(*path)) return false;
  try {
    parse_rule_file(as_text(read_file(*path)), file);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

NodeFinding finding_for(const std::optional<std::vector<NodeRule>>& rules, const Number& x, const Number& y,
                        const Object& value) {
  // Without a list the value is never converted. With one, the conversion sits in the callback, so
  // it happens only if judge_node asks for the number.
  if (!rules) return {node_word::NOCFG};
  return judge_node(*rules, x, y, [&] { return from_python<Number>(value); });
}

MatrixLists<std::string> filled_with(std::string_view text, Int x_size, Int y_size) {
  // Each line becomes a list of its own, so setting a node in one line leaves the others alone.
  // The entries can share one text object, because set replaces an entry.
  return MatrixLists<std::string>(python::to_python(Matrix<Object>(x_size, y_size, python::to_python(text))));
}

}  // namespace

bool NodesConfig::parse_cfg(const std::optional<Path>& fname) {
  RuleFile file;
  const bool loaded = load_rule_file(fname, file);
  // A failed load stores no list, even if some rules were parsed before the error. cfg_path is not
  // touched here.
  auto rules = loaded ? std::optional(python::List<NodeRule>(file.rules)) : std::nullopt;
  // The old list goes last: a finalizer of the host's may look at the fields.
  std::swap(nodes, rules);
  mode = file.mode;
  is_allow_no_rule = file.allow_no_rule;
  return loaded;
}

std::string_view NodesConfig::check(const Number& x, const Number& y, const Object& ref_val) const {
  return finding_for(current_rules(), x, y, ref_val).word;
}

std::pair<std::string_view, std::string> NodesConfig::check_detail(const Number& x, const Number& y,
                                                                   const Object& ref_val) const {
  const NodeFinding finding = finding_for(current_rules(), x, y, ref_val);
  return {finding.word, finding.note()};
}

std::string_view NodesConfig::check_plane(const Object& start_x, const Object& start_y, const Object& x_size,
                                          const Object& y_size, const Object& raw_data) {
  // The sizes are converted inside the guarded call, so a size of the wrong type also ends as
  // EXCEPTION.
  return python::try_except(
      PyExc_Exception,
      [&] { return judge_plane(start_x, start_y, from_python<Int>(x_size), from_python<Int>(y_size), raw_data); },
      [](const python::Error&) { return node_word::EXCEPTION; });
}

bool NodesConfig::node_shall_be_ignored(const Number& x, const Number& y) const {
  const auto rules = current_rules();
  // With no rule list every node counts as ignored.
  return !rules || is_node_ignored(*rules, x, y);
}

std::optional<std::vector<NodeRule>> NodesConfig::current_rules() const {
  if (!nodes) return std::nullopt;
  return nodes->to_vector();
}

std::string_view NodesConfig::judge_plane(const Object& start_x, const Object& start_y, Int x_size, Int y_size,
                                          const Object& raw_data) {
  if (std::min(x_size, y_size) < 1 || std::max(x_size, y_size) > largest_plane_side) return node_word::EXCEPTION;
  // The tables are stored before the origins and the data are read. If either fails, the host
  // finds a NOTCHECKED plane of the new size, not the previous result.
  const MatrixLists<std::string> words = filled_with(node_word::NOTCHECKED, x_size, y_size);
  const MatrixLists<std::string> notes = filled_with("", x_size, y_size);
  num_x = x_size;
  num_y = y_size;
  nodes_detect_result = words;
  nodes_result = notes;

  // One copy serves the whole plane, so the nodes are judged by the same rules even if the host's
  // list changes meanwhile.
  const auto rules = current_rules();
  const auto x_origin = from_python<Number>(start_x);
  const auto y_origin = from_python<Number>(start_y);
  const MatrixLists<Object> values(raw_data);
  bool failed = false;
  for (Int i = 0; i < x_size; ++i) {
    const python::List<Object> line = values.at(i);
    for (Int j = 0; j < y_size; ++j) {
      const NodeFinding finding = finding_for(rules, plus(x_origin, i), plus(y_origin, j), line.at(j));
      notes.at(i).set(j, finding.note());
      words.at(i).set(j, std::string(finding.word));
      // A missing list ends the plane at its first node; the other words stay NOTCHECKED. A FAIL
      // does not stop the loop, so the later nodes still get their words.
      if (finding.word == node_word::NOCFG) return node_word::NOCFG;
      if (finding.word == node_word::FAIL || (finding.word == node_word::NOTCHECKED && !is_allow_no_rule)) {
        failed = true;
      }
    }
  }
  return failed ? node_word::FAIL : node_word::PASS;
}

NodeRule python::Converter<NodeRule>::from(const Object& record) { return *Ref<NodeRule>(record); }

Object python::Converter<NodeRule>::to(const NodeRule& rule) { return Ref<NodeRule>::copy_of(rule).object(); }

}  // namespace kesto
