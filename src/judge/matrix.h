// A value for each node of a rectangle, indexed (x, y) and stored flat, one x line after the other.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "base/number.h"

namespace kesto {

struct NodePosition {
  Int x;
  Int y;
  static constexpr std::tuple as_tuple{&NodePosition::x, &NodePosition::y};

  auto operator<=>(const NodePosition&) const = default;
};

// A position outside the matrix throws std::out_of_range.
template <class T>
class Matrix {
 public:
  // A negative length counts as 0.
  Matrix(Int x_len, Int y_len, const T& fill = T())
      : x_len_(std::max<Int>(x_len, 0)),
        y_len_(std::max<Int>(y_len, 0)),
        cells_(static_cast<std::size_t>(checked_multiply(x_len_, y_len_)), fill) {}

  Int x_len() const { return x_len_; }
  Int y_len() const { return y_len_; }

  T& at(Int x, Int y) { return cells_[offset(x, y)]; }
  const T& at(Int x, Int y) const { return cells_[offset(x, y)]; }

  // The nodes (x, 0) to (x, y_len - 1).
  std::span<const T> x_line(Int x) const {
    require(x, x_len_);
    return std::span(cells_).subspan(x * y_len_, y_len_);
  }

 private:
  static void require(Int index, Int length) {
    if (index < 0 || index >= length) throw std::out_of_range("node index out of range");
  }

  std::size_t offset(Int x, Int y) const {
    require(x, x_len_);
    require(y, y_len_);
    return x * y_len_ + y;
  }

  Int x_len_;
  Int y_len_;
  std::vector<T> cells_;
};

// The value of a node; nothing for a node that is left out.
using Node = std::optional<Number>;
using NodeMatrix = Matrix<Node>;

}  // namespace kesto
