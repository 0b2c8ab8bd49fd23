#pragma once

#include "base/number.h"

namespace kesto {

// A rectangle of nodes, in the coordinates of the whole matrix. A size of 0 or less leaves it empty.
struct Area {
  Int x_origin;
  Int y_origin;
  Int x_size;
  Int y_size;

  // One past the last line.
  Int x_end() const { return checked_add(x_origin, x_size); }
  Int y_end() const { return checked_add(y_origin, y_size); }

  bool empty() const { return x_size <= 0 || y_size <= 0; }
  bool contains(Int x, Int y) const { return x >= x_origin && x < x_end() && y >= y_origin && y < y_end(); }

  // What is left of a screen whose X lines are driven in pairs.
  Area without_last_x_line() const { return {x_origin, y_origin, checked_subtract(x_size, 1), y_size}; }

  // Calls `visit(x, y)` for every node, one X line after the other.
  template <class Visitor>
  void for_each_node(const Visitor& visit) const {
    if (empty()) return;
    const Int x_stop = x_end();
    const Int y_stop = y_end();
    for (Int x = x_origin; x < x_stop; ++x) {
      for (Int y = y_origin; y < y_stop; ++y) visit(x, y);
    }
  }
};

}  // namespace kesto
