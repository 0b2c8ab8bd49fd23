/*
 * Fits a trend to every line in both directions and subtracts it from the nodes. TrendFinder
 * gathers the present nodes of a line, fits them and evaluates the curve at all positions. Its
 * buffers and fitter carry over from line to line, so a trend must be used up or copied before the
 * next call.
 */
#include "judge/variance.h"

#include <fmt/format.h>

#include <stdexcept>
#include <utility>

#include "judge/quadratic_fit.h"

namespace kesto {
namespace {

// Fits one line after the other, and keeps what the next line is likely to need again.
class TrendFinder {
 public:
  // The trend is valid until the next call.
  std::span<const Int> trend_of(std::span<const Node> line) {
    collect(line);
    // Lines with the same gaps reuse the fitter; another set of positions needs a new one, as its
    // sums depend on them.
    if (!fitter_ || fitter_->positions() != positions_) fitter_.emplace(positions_);
    const Quadratic curve = fitter_->fit(values_);
    trend_.resize(line.size());
    // Positions count from 1 here and in collect(); both must agree or the curve would shift.
    for (Int k = 0; k < std::ssize(line); ++k) trend_[k] = truncate(curve.at(k + 1));
    return trend_;
  }

 private:
  void collect(std::span<const Node> line) {
    positions_.clear();
    values_.clear();
    for (Int k = 0; k < std::ssize(line); ++k) {
      if (!line[k]) continue;
      // A gap keeps its place: nodes at indexes 0, 2, 3 and 5 are fitted at 1, 3, 4 and 6.
      positions_.push_back(k + 1);
      values_.push_back(to_double(*line[k]));
    }
    // Four nodes are the fewest accepted, although three would determine a quadratic.
    if (std::ssize(values_) <= min_xy_size) {
      throw std::invalid_argument(
          fmt::format("valid nodes {} <= {}, too few for trend line", values_.size(), min_xy_size));
    }
  }

  std::optional<QuadraticFitter> fitter_;
  std::vector<Int> positions_;
  std::vector<double> values_;
  std::vector<Int> trend_;
};

Matrix<Int> x_trends(const NodeMatrix& reference) {
  Matrix<Int> trends(reference.x_len(), reference.y_len());
  TrendFinder finder;
  for (Int x = 0; x < reference.x_len(); ++x) {
    for (Int y = 0; const Int trend : finder.trend_of(reference.x_line(x))) trends.at(x, y++) = trend;
  }
  return trends;
}

Matrix<Int> y_trends(const NodeMatrix& reference) {
  Matrix<Int> trends(reference.x_len(), reference.y_len());
  TrendFinder finder;
  std::vector<Node> line(reference.x_len());
  for (Int y = 0; y < reference.y_len(); ++y) {
    // Every entry is overwritten, so nothing of the previous y line remains in the shared buffer.
    for (Int x = 0; x < reference.x_len(); ++x) line[x] = reference.at(x, y);
    for (Int x = 0; const Int trend : finder.trend_of(line)) trends.at(x++, y) = trend;
  }
  return trends;
}

Matrix<std::optional<Int>> variances(const NodeMatrix& reference, const Matrix<Int>& trends) {
  Matrix<std::optional<Int>> result(reference.x_len(), reference.y_len());
  for (Int x = 0; x < reference.x_len(); ++x) {
    for (Int y = 0; y < reference.y_len(); ++y) {
      if (const Node& node = reference.at(x, y)) {
        // The node loses its fraction before the subtraction: 100.9 against a trend of 98 gives 2.
        result.at(x, y) = checked_subtract(integer_part(*node), trends.at(x, y));
      }
    }
  }
  return result;
}

}  // namespace

std::vector<Int> trend_line(std::span<const Node> line) {
  TrendFinder finder;
  const std::span<const Int> trend = finder.trend_of(line);
  // Copied, because the span points into the finder, which ends with this function.
  return {trend.begin(), trend.end()};
}

// The order decides which error is reported when lines of both directions are too short.
VarianceExam variance_exam(const NodeMatrix& reference) {
  Matrix<Int> trend_x = x_trends(reference);
  Matrix<Int> trend_y = y_trends(reference);
  auto variance_x = variances(reference, trend_x);
  auto variance_y = variances(reference, trend_y);
  return {std::move(trend_x), std::move(trend_y), std::move(variance_x), std::move(variance_y)};
}

}  // namespace kesto
