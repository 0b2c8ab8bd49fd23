#include "judge/micro_defect.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "records/reference_offset.h"

namespace kesto {
namespace {

constexpr double highest_dead_score = 1000.0;

// Takes the nodes of one line in their order. Each positive node of the run but the first adds the node before it.
// That is the mean of the inner nodes only where a zero precedes the run, but stored limits were tuned on this sum.
class LineScan {
 public:
  void take(double value) {
    if (stage_ == Stage::after_run) return;
    if (stage_ == Stage::before_run && value > 0) {
      stage_ = Stage::in_run;
      return;
    }
    if (value > 0) {
      sum_ += previous_;
      ++count_;
    } else if (value == 0 && stage_ == Stage::in_run) {
      stage_ = Stage::after_run;
    }
    previous_ = value;
  }

  bool found_run() const { return stage_ != Stage::before_run; }
  Number score() const { return count_ > 1 ? reference_no_offset(sum_ / static_cast<double>(count_ - 1)) : 0.0; }

 private:
  enum class Stage { before_run, in_run, after_run };

  Stage stage_ = Stage::before_run;
  double previous_ = 0.0;
  double sum_ = 0.0;
  Int count_ = 0;
};

double percent_step(const Number& score, const Number& next) {
  const double mean = (to_double(score) + to_double(next)) / 2.0;
  return mean <= 0.0 ? 0.0 : std::abs((to_double(score) - to_double(next)) / mean * 100.0);
}

LineScores score_lines(std::span<const LineScan> scans) {
  LineScores lines;
  for (const LineScan& scan : scans) {
    const Number score = scan.score();
    if (!lines.scores.empty()) {
      lines.differences.push_back(lines.first < 0 ? 0.0 : percent_step(lines.scores.back(), score));
    }
    if (lines.first < 0 && scan.found_run()) lines.first = std::ssize(lines.scores);
    lines.scores.push_back(score);
  }
  return lines;
}

bool all_dead(const LineScores& lines) {
  return std::ranges::none_of(lines.scores, [](const Number& score) { return to_double(score) > highest_dead_score; });
}

}  // namespace

MicroDefectScores micro_defect_calculate(const NodeMatrix& reference) {
  std::vector<LineScan> x_scans(reference.x_len());
  std::vector<LineScan> y_scans(reference.y_len());
  for (Int x = 0; x < reference.x_len(); ++x) {
    for (Int y = 0; y < reference.y_len(); ++y) {
      const Node& node = reference.at(x, y);
      if (!node) continue;
      const double value = to_double(*node);
      x_scans[x].take(value);
      y_scans[y].take(value);
    }
  }
  MicroDefectScores result{score_lines(x_scans), score_lines(y_scans), false};
  result.ref_all_zero = all_dead(result.x) && all_dead(result.y);
  return result;
}

MicroDefectScan micro_defect_scan(std::span<const double> differences, double thr_border, double thr_center) {
  if (differences.empty()) throw std::out_of_range("there is no difference to scan");
  MicroDefectScan scan{{}, true};
  for (std::size_t i = 0; i < differences.size(); ++i) {
    const bool at_border = i == 0 || i == differences.size() - 1;
    const bool exceeds = std::abs(differences[i]) > (at_border ? thr_border : thr_center);
    scan.flags.push_back(exceeds);
    if (exceeds) scan.passed = false;
  }
  return scan;
}

}  // namespace kesto
