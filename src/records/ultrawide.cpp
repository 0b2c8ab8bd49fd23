#include "records/ultrawide.h"

#include <algorithm>
#include <stdexcept>

namespace kesto {
namespace {

constexpr Int chip_y_lines = 71;
constexpr Int fold = 20;  // The first X line above it.

Frame unfold(std::span<const Int> source, Int x_size, Int half_length) {
  Frame target;
  for (Int distance = x_size; distance > 0; --distance) {
    const auto below = slice(source, (fold - distance) * chip_y_lines, half_length);
    const auto above = slice(source, (fold + distance - 1) * chip_y_lines, half_length);
    target.insert(target.end(), below.rbegin(), below.rend());
    target.insert(target.end(), above.begin(), above.end());
  }
  return target;
}

}  // namespace

std::vector<Frame> convert_to_ultrawide2(const std::vector<Frame>& source_table, Int target_x_size, Int target_y_size) {
  if (target_x_size > fold) throw std::out_of_range("an ultra-wide screen has at most 20 X lines");
  const Int half_length = std::max<Int>(target_y_size / 2, 0);
  std::vector<Frame> frames;
  frames.reserve(source_table.size());
  for (const Frame& source : source_table) frames.push_back(unfold(source, target_x_size, half_length));
  return frames;
}

}  // namespace kesto
