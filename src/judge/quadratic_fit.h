// The least-squares quadratic through a line of values, by Cramer's rule about the mean position.
//
// Trends are cut to integers, where the last bit can decide: the order of every operation here is part of the result.
#pragma once

#include <span>
#include <tuple>
#include <vector>

#include "base/number.h"

namespace kesto {

// y = a (x - xbar)^2 + b (x - xbar) + c
struct Quadratic {
  double xbar;
  double a;
  double b;
  double c;
  static constexpr std::tuple as_tuple{&Quadratic::xbar, &Quadratic::a, &Quadratic::b, &Quadratic::c};

  double at(Int position) const {
    const double e = static_cast<double>(position) - xbar;
    return (a * (e * e) + b * e) + c;
  }
};

// The part of a fit that depends on the positions alone. It is the costly part, and most lines of a matrix share it.
class QuadraticFitter {
 public:
  // Throws DivisionByZero when the positions do not determine a quadratic.
  explicit QuadraticFitter(std::span<const Int> positions);

  const std::vector<Int>& positions() const { return positions_; }

  // Throws std::invalid_argument unless there is one value for each position.
  Quadratic fit(std::span<const double> values) const;

 private:
  double centred(Int position) const { return static_cast<double>(position) - xbar_; }

  std::vector<Int> positions_;
  double count_;
  double xbar_ = 0.0;
  // The sums of the second, third and fourth powers of the centred positions.
  double s2_ = 0.0;
  double s3_ = 0.0;
  double s4_ = 0.0;
  double determinant_ = 0.0;
};

Quadratic polyfit2(std::span<const Int> positions, std::span<const double> values);

}  // namespace kesto
