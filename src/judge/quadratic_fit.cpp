/*
 * Fits a quadratic by solving its 3 by 3 normal equations with determinants. The constructor
 * reduces the positions to power sums and one determinant, and each fit() adds only the sums that
 * involve the values. One fitter can therefore serve many lines that share their positions.
 */
#include "judge/quadratic_fit.h"

#include <array>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace kesto {
namespace {

using Row = std::array<double, 3>;

double det3(const Row& r0, const Row& r1, const Row& r2) {
  return r0[0] * (r1[1] * r2[2] - r1[2] * r2[1]) - r0[1] * (r1[0] * r2[2] - r1[2] * r2[0]) +
         r0[2] * (r1[0] * r2[1] - r1[1] * r2[0]);
}

}  // namespace

QuadraticFitter::QuadraticFitter(std::span<const Int> positions)
    : positions_(positions.begin(), positions.end()), count_(static_cast<double>(positions.size())) {
  if (positions.empty()) throw DivisionByZero("there is no position to fit");
  xbar_ = static_cast<double>(std::accumulate(positions.begin(), positions.end(), Int{0}, checked_add)) / count_;
  for (const Int position : positions) {
    const double u = centred(position);
    s2_ += u * u;
    // Repeated multiplication would round differently.
    s3_ += std::pow(u, 3.0);
    s4_ += std::pow(u, 4.0);
  }
  // Centred positions sum to zero, hence the fixed zeros. Positions 1, 2, 3 give the sums 2, 0, 2
  // and the determinant 4; one or two distinct positions give 0.
  determinant_ = det3({s4_, s3_, s2_}, {s3_, s2_, 0.0}, {s2_, 0.0, count_});
  if (determinant_ == 0.0) throw DivisionByZero("the positions do not determine a quadratic");
}

Quadratic QuadraticFitter::fit(std::span<const double> values) const {
  if (values.size() != positions_.size()) throw std::invalid_argument("a fit needs one value for each position");
  double t0 = 0.0;
  double t1 = 0.0;
  double t2 = 0.0;
  for (std::size_t k = 0; k < values.size(); ++k) {
    const double u = centred(positions_[k]);
    t0 += values[k];
    t1 += u * values[k];
    t2 += (u * u) * values[k];
  }
  // Each coefficient replaces its own column by t2, t1, t0. Values 1, 4, 9 at 1, 2, 3 make these
  // 10, 8, 14, so a = 1, b = 4, c = 4: x squared about 2.
  return {
      .xbar = xbar_,
      .a = det3({t2, s3_, s2_}, {t1, s2_, 0.0}, {t0, 0.0, count_}) / determinant_,
      .b = det3({s4_, t2, s2_}, {s3_, t1, 0.0}, {s2_, t0, count_}) / determinant_,
      .c = det3({s4_, s3_, t2}, {s3_, s2_, t1}, {s2_, 0.0, t0}) / determinant_,
  };
}

Quadratic polyfit2(std::span<const Int> positions, std::span<const double> values) {
  return QuadraticFitter(positions).fit(values);
}

}  // namespace kesto
