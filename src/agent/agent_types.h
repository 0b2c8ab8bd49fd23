// The values that pass between the agent and its callers.
#pragma once

#include <tuple>

#include "base/number.h"

namespace kesto {

enum class ResetCode : Int { done = 0, no_device = 1, incompatible_board = 2, in_bootloader = 3, no_answer = 4 };

struct ResetResult {
  bool ok = false;
  ResetCode code = ResetCode::no_answer;
  static constexpr std::tuple as_tuple{&ResetResult::ok, &ResetResult::code};
};

// A node that cannot be read is (false, 0), and never an error.
struct NodeRead {
  bool ok = false;
  Int value = 0;
  static constexpr std::tuple as_tuple{&NodeRead::ok, &NodeRead::value};
};

}  // namespace kesto
