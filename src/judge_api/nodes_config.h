// One node-rule file, and the outcome of the last plane that was judged by it.
//
// The checks go by the fields as they are at the call, so the host may add, change or remove rules.
#pragma once

#include "python/ref.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/files.h"
#include "judge/rule_file.h"
#include "judge_api/matrix_lists.h"

namespace kesto {

// A rule crosses as a copy, in an instance of the published class.
template <>
struct python::Converter<NodeRule> {
  static NodeRule from(const Object& record);
  static Object to(const NodeRule& rule);
};

class NodesConfig {
 public:
  explicit NodesConfig(const std::optional<Path>& path) : cfg_path(path) { parse_cfg(path); }

  // Starts afresh. A file that is absent or cannot be read gives false, and leaves no rule list.
  bool parse_cfg(const std::optional<Path>& fname);

  // `ref_val` must be a number only where a rule judges it.
  std::string_view check(const Number& x, const Number& y, const python::Object& ref_val) const;
  std::pair<std::string_view, std::string> check_detail(const Number& x, const Number& y,
                                                        const python::Object& ref_val) const;

  // Every error is the word EXCEPTION, that of an argument of the wrong type too. What was stored until then stays.
  std::string_view check_plane(const python::Object& start_x, const python::Object& start_y,
                               const python::Object& x_size, const python::Object& y_size,
                               const python::Object& raw_data);

  bool node_shall_be_ignored(const Number& x, const Number& y) const;

  std::optional<Path> cfg_path;
  std::optional<python::List<NodeRule>> nodes;
  std::string mode;
  bool is_allow_no_rule = false;

  // The last plane: its size, and the word and the note of each node.
  Int num_x = -1;
  Int num_y = -1;
  std::optional<MatrixLists<std::string>> nodes_detect_result;
  std::optional<MatrixLists<std::string>> nodes_result;

 private:
  std::optional<std::vector<NodeRule>> current_rules() const;

  std::string_view judge_plane(const python::Object& start_x, const python::Object& start_y, Int x_size, Int y_size,
                               const python::Object& raw_data);
};

}  // namespace kesto
