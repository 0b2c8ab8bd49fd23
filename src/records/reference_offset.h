// The offset that the controller adds to every reference value. No Python here: the judging kernels use it too.
#pragma once

#include "base/number.h"

namespace kesto {

inline constexpr Int reference_offset = 16384;

// Removes the offset from a value that carries it. A value too low to be a reference becomes the integer 0.
inline Number reference_no_offset(const Number& val) {
  return std::visit(
      []<class T>(T value) -> Number {
        if (value > 16000) return value - static_cast<T>(reference_offset);
        if (value < 384) return Int{0};
        return value;
      },
      val);
}

}  // namespace kesto
