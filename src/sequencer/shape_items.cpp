// The sensor items that judge the shape of a screen's references, with the kernels of src/judge/.
#include "sequencer/inspection.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "judge/defect_placement.h"
#include "judge/micro_defect.h"
#include "judge/slope.h"
#include "judge/variance.h"
#include "records/reference_offset.h"

namespace kesto {
namespace {

// A line scores by its inner nodes, and a step needs inner lines.
constexpr Int smallest_microdefect_screen = 6;

// Nothing exceeds a NaN, so with one for a limit every panel would pass.
double percentage(const ProfileHandle& xml, const ScreenSetting<double>& row, Int screen) {
  const double value = xml.get(row, screen);
  // Thrown rather than returned as a failure, because the fault lies in the profile and not in the
  // panel.
  if (std::isnan(value)) {
    throw std::invalid_argument(fmt::format("{} of {} is not a number", row.attribute, row.section));
  }
  return value;
}

// Tells a matrix with at least one node read from one where every reading failed.
bool has_value(const NodeMatrix& matrix) {
  for (Int x = 0; x < matrix.x_len(); ++x) {
    if (std::ranges::any_of(matrix.x_line(x), [](const Node& node) { return node.has_value(); })) return true;
  }
  return false;
}

// How far a node may lie above and below its trend.
struct Tolerance {
  // Both are signed offsets from the trend, so below is normally a negative number.
  Int above;
  Int below;

  // A node without a variance is never a defect, and one exactly on a tolerance is still within
  // it.
  bool is_exceeded_by(const std::optional<Int>& variance) const {
    return variance && (*variance > above || *variance < below);
  }
};

// The tolerances are percentages of the screen's average signal.
std::vector<NodePosition> find_defects(const Inspection& test, const VarianceExam& exam, NodeFrameType kind,
                                       Int screen) {
  // The average must come from the same set of references as the matrix, full charge time or
  // second, or the tolerances would be scaled to another signal.
  const auto record = test.av->screen(screen);
  const double average = to_double(
      reference_no_offset(kind == NodeFrameType::Reference ? record->ScreenRefAverage : record->ScreenRef2Average));
  const auto share = [&](double of, const ScreenSetting<double>& row) {
    return truncate(of * percentage(test.xml, row, screen) / 100.0);
  };
  // An average of 20000 with 5 percent both ways gives 1000 above and -1000 below. The negated
  // average supplies the sign, so the profile holds plain percentages.
  const Tolerance in_x{share(average, setting::variant_pos_x), share(-average, setting::variant_neg_x)};
  const Tolerance in_y{share(average, setting::variant_pos_y), share(-average, setting::variant_neg_y)};

  std::vector<NodePosition> defects;
  // Positions count from the corner of the matrix, not from the screen's own origin. A node that
  // strays in both directions is listed once.
  Area{0, 0, exam.variance_x.x_len(), exam.variance_x.y_len()}.for_each_node([&](Int x, Int y) {
    if (in_x.is_exceeded_by(exam.variance_x.at(x, y)) || in_y.is_exceeded_by(exam.variance_y.at(x, y))) {
      defects.push_back({x, y});
    }
  });
  return defects;
}

// The failure, when the profile does not allow these defects.
std::optional<Conclusion> refuse_defects(const ProfileHandle& xml, const std::vector<NodePosition>& defects,
                                         Int screen) {
  if (defects.empty()) return std::nullopt;
  const Int allowed = xml.get(setting::variant_allow_defect, screen);
  // The count is checked first. With 3 allowed, 4 defects fail here, while 3 go on to the checks
  // of the fail type.
  if (std::ssize(defects) > allowed) {
    return fail(fmt::format("Screen {} defect > {}", screen, allowed),
                fmt::format("Screen[{}] defect nodes {} > {}", screen, defects.size(), allowed));
  }
  const Int fail_type = xml.get(setting::variant_fail_type, screen);
  // Type 0 refuses any defect, even when the count is within the allowed number.
  if (fail_type == 0) return fail(fmt::format("Screen {} not allow defect", screen));

  // Other types leave it to the positions of the defects whether they may stay.
  const PlacementVerdict placement = variance_check_allow_defect(fail_type, defects);
  if (placement.allowed) return std::nullopt;
  const std::string reason = placement.message.value_or("");
  return fail(fmt::format("Screen {} {}", screen, reason), reason);
}

// Steps are never negative. The two at the border have a limit of their own, and are not shown.
double largest_inner_step(std::span<const double> steps) {
  // The steps 9, 1, 4, 2, 8 give 4. With two or fewer there is no inner step and the first is
  // shown, so there must be at least one.
  return steps.size() <= 2 ? steps.front() : std::ranges::max(steps.subspan(1, steps.size() - 2));
}

}  // namespace

// Looks for nodes that stray from the trend of their neighbourhood in X or Y. Each screen is
// captured, turned into a matrix and examined before its defects are weighed against the profile.
Conclusion Inspection::sensor_variant() const {
  std::string summary;
  for (const Int screen : screens_to_test(setting::variant_is_screen)) {
    // The kind that comes back names the frames just captured. The matrix and the average have to
    // be taken from that same kind.
    const auto kind = prepare_ct_reference(screen, setting::variant_ct_type, setting::variant_ct_custom);
    if (!kind) return no_reference(screen);
    const NodeMatrix reference = build_ref_matrix(*kind, screen);

    std::optional<VarianceExam> exam;
    // Only the exam is inside the try. A percentage that is not a number throws the same exception
    // type from find_defects, and must not be reported as a failed panel.
    try {
      exam = variance_exam(reference);
    } catch (const std::invalid_argument& too_few_nodes) {
      return fail(too_few_nodes.what(), too_few_nodes.what());
    }
    if (!has_value(reference)) return wrong_data(screen);

    const std::vector<NodePosition> defects = find_defects(*this, *exam, *kind, screen);
    // No failure does not mean no defects: those that the profile allows are still counted in the
    // summary.
    if (const auto failure = refuse_defects(xml, defects, screen)) return *failure;
    summary += defects.empty() ? fmt::format("Screen[{}] pass. ", screen)
                               : fmt::format("Screen[{}] pass({} defect). ", screen, defects.size());
  }
  return pass(summary, summary);
}

// Judges how much neighbouring lines differ, along X and along Y, with separate limits for the
// border and the centre.
Conclusion Inspection::microdefect() const {
  std::string summary;
  for (const Int screen : screens_to_test(setting::micro_is_screen)) {
    const Area area = av->screen(screen)->area();
    // Checked before the capture, so a screen of 5 by 20 fails without touching the controller. It
    // uses the full area, and the matrix built later may be one X line shorter.
    if (std::min(area.x_size, area.y_size) < smallest_microdefect_screen) {
      return fail(fmt::format("Screen {} too small", screen));
    }
    const auto kind = prepare_ct_reference(screen, setting::micro_ct_type, setting::micro_ct_custom);
    if (!kind) return no_reference(screen);

    const MicroDefectScores lines = micro_defect_calculate(build_ref_matrix(*kind, screen));
    if (lines.ref_all_zero) return fail(fmt::format("Screen {} all nodes 0", screen), "All nodes are 0");

    const auto is_smooth = [&](const LineScores& axis, const ScreenSetting<double>& border,
                               const ScreenSetting<double>& center) {
      // Read in a statement of its own because the order of arguments in a call is not fixed. When
      // both percentages are bad, the border is the one named.
      const double at_border = percentage(xml, border, screen);
      return micro_defect_scan(axis.differences, at_border, percentage(xml, center, screen)).passed;
    };
    // Both axes are scanned before the verdict, so a bad percentage for Y is noticed even when X
    // has already failed.
    const bool smooth_in_x = is_smooth(lines.x, setting::micro_x_border, setting::micro_x_center);
    const bool smooth_in_y = is_smooth(lines.y, setting::micro_y_border, setting::micro_y_center);
    if (!smooth_in_x || !smooth_in_y) {
      return fail(fmt::format("Screen {} microdefect", screen),
                  fmt::format("Screen[{}] microdefect detected.", screen));
    }
    summary += fmt::format("Screen[{}] Max Diff: {:.1f}%(CX) {:.1f}%(CY). ", screen,
                           largest_inner_step(lines.x.differences), largest_inner_step(lines.y.differences));
  }
  return pass(summary, summary);
}

// Stops at the first screen whose slope check does not pass.
Conclusion Inspection::slope() const {
  for (const Int screen : screens_to_test(setting::slope_is_screen)) {
    const auto kind = prepare_ct_reference(screen, setting::slope_ct_type, setting::slope_ct_custom);
    if (!kind) return no_reference(screen);
    const NodeMatrix reference = build_ref_matrix(*kind, screen);
    // A matrix without a single reading is reported as wrong data and never reaches the slope
    // check.
    if (!has_value(reference)) return wrong_data(screen);

    const double deviation = percentage(xml, setting::slope_deviation, screen);
    // The deviation is set for each screen, but the choice to subtract the offset is one setting
    // for all of them.
    if (!slope_build_and_check(reference, deviation, xml.get(setting::slope_subtract_offset)).passed) {
      return fail(fmt::format("Screen {} slope", screen), fmt::format("Screen[{}] slope fail.", screen));
    }
  }
  return pass();
}

}  // namespace kesto
