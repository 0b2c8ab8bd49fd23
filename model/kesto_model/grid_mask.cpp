#include "judge_api/nodes_config.h"

#include "python/publish.h"

using namespace kesto;
using python::Default;

PYBIND11_MODULE(grid_mask, handle) {
  python::Module m(handle, "Node-rule files, and the judgement of node values by them.");

  python::Class<NodeRule>(m, "NodeRule",
                          "A rectangle of nodes and the values that they may take; bounds are inclusive.")
      .init<Int, Int, Int, Int, Int, Int>(Default{"x_low", 0}, Default{"x_high", 0}, Default{"y_low", 0},
                                          Default{"y_high", 0}, Default{"ref_low", 0}, Default{"ref_high", 0})
      .field(KESTO_FIELD(NodeRule, x_low))
      .field(KESTO_FIELD(NodeRule, x_high))
      .field(KESTO_FIELD(NodeRule, y_low))
      .field(KESTO_FIELD(NodeRule, y_high))
      .field(KESTO_FIELD(NodeRule, ref_low))
      .field(KESTO_FIELD(NodeRule, ref_high));

  python::Class<NodesConfig>(m, "NodesConfig", "The rules of one file, and the outcome of the last plane judged.")
      .init<std::optional<Path>>("cfg_path")
      .constant(KESTO_CONSTANT(node_word, NOCFG))
      .constant(KESTO_CONSTANT(node_word, FAIL))
      .constant(KESTO_CONSTANT(node_word, NOTCHECKED))
      .constant(KESTO_CONSTANT(node_word, EXCEPTION))
      .constant(KESTO_CONSTANT(node_word, DONTCARE))
      .constant(KESTO_CONSTANT(node_word, PASS))
      .constant(KESTO_CONSTANT(rule_mode, MODE_NONE))
      .constant(KESTO_CONSTANT(rule_mode, MODE_DIFF))
      .constant(KESTO_CONSTANT(rule_mode, MODE_REFRANGE))
      .field(KESTO_FIELD(NodesConfig, cfg_path))
      .field(KESTO_FIELD(NodesConfig, nodes))
      .field(KESTO_FIELD(NodesConfig, mode))
      .field(KESTO_FIELD(NodesConfig, is_allow_no_rule))
      .field(KESTO_FIELD(NodesConfig, num_x))
      .field(KESTO_FIELD(NodesConfig, num_y))
      .field(KESTO_FIELD(NodesConfig, nodes_detect_result))
      .field(KESTO_FIELD(NodesConfig, nodes_result))
      .method("parse_cfg", &NodesConfig::parse_cfg, "Loads a rule file afresh; false when it cannot be read.", "fname")
      .method("check", &NodesConfig::check, "The result word for one node with this value.", "x", "y", "ref_val")
      .method("check_detail", &NodesConfig::check_detail, "As check, but returns (word, note).", "x", "y", "ref_val")
      .method("check_plane", &NodesConfig::check_plane,
              "Judges every node of a matrix, keeps their words and notes, and returns the word for the whole.",
              "start_x", "start_y", "num_x", "num_y", "raw_data")
      .method("node_shall_be_ignored", &NodesConfig::node_shall_be_ignored,
              "Whether other tests are to leave the node out: its first rule ignores it, or it has none.", "x", "y")
      .static_method("_parse_node", parse_node, "The rule that the three parts of a Nodes line make.", "part_x",
                     "part_y", "part_ref");
}
