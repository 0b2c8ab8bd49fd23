// Whether a few failing nodes lie so that the profile still allows them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <tuple>

#include "judge/matrix.h"

namespace kesto {

struct PlacementVerdict {
  bool allowed;
  std::optional<std::string> message;  // Always there when the placement is not allowed.
  static constexpr std::tuple as_tuple{&PlacementVerdict::allowed, &PlacementVerdict::message};
};

//   fail_type   refuses
//   1 to 4      two defects less than 5, 4, 3 or 2 nodes apart in both x and y
//   5 to 8      a straight run of 5, 4, 3 or 2 defects along y or x
//   any other   nothing
//
// The message names the first such pair or run in the order of `defects`.
PlacementVerdict variance_check_allow_defect(Int fail_type, std::span<const NodePosition> defects);

}  // namespace kesto
