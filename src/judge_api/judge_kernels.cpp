/*
 * Connects the matrix checks to Python. Calls on whole matrices first turn nested lists into a
 * matrix of the given size and then run the check of the same name, while the check of a single
 * node reads the lists directly. The converters below turn results into dictionaries, whose keys
 * are the interface that Python callers see.
 */
#include "judge_api/judge_kernels.h"

#include "python/dict.h"

namespace kesto {

MicroDefectScores JudgeKernels::micro_defect_calculate(const MatrixLists<Node>& ref_data, Int x_len, Int y_len) {
  // The namespace is needed: without it the name would find this member function instead of the
  // free one.
  return kesto::micro_defect_calculate(read_matrix(ref_data, x_len, y_len));
}

VarianceExam JudgeKernels::variance_exam(const MatrixLists<Node>& mu_ref, Int x_len, Int y_len) {
  return kesto::variance_exam(read_matrix(mu_ref, x_len, y_len));
}

bool JudgeKernels::slope_check_adjacent(Int x, Int y, const MatrixLists<Node>& target,
                                        const MatrixLists<Node>& deviated, Int x_len, Int y_len) {
  // Gives the node by value; the reference that the check binds to it keeps it alive for the
  // comparison. Only neighbours inside x_len and y_len are looked up.
  const auto deviated_at = [&](Int i, Int j) { return deviated.at(i).at(j); };
  return kesto::slope_check_adjacent(x, y, target.at(x).at(y), deviated_at, x_len, y_len);
}

SlopeCheck JudgeKernels::slope_build_and_check(const MatrixLists<Node>& ref_matrix, Int x_len, Int y_len,
                                               double deviation_pct, bool subtract_offset,
                                               const python::Callback<bool(Int, Int)>& ignore_fn) {
  // The check tests whether its filter is empty, so an absent callback has to arrive as an empty
  // filter.
  return kesto::slope_build_and_check(read_matrix(ref_matrix, x_len, y_len), deviation_pct, subtract_offset,
                                      ignore_fn ? NodeFilter(ignore_fn) : NodeFilter());
}

namespace python {

// Both directions are flattened into one dictionary, told apart by the endings _x and _y.
Object Converter<MicroDefectScores>::to(const MicroDefectScores& result) {
  const Dict<std::string, Object> entries;
  entries.set("score_x", to_python(result.x.scores));
  entries.set("score_y", to_python(result.y.scores));
  entries.set("micro_diff_x", to_python(result.x.differences));
  entries.set("micro_diff_y", to_python(result.y.differences));
  entries.set("ref_all_zero", to_python(result.ref_all_zero));
  entries.set("first_x", to_python(result.x.first));
  entries.set("first_y", to_python(result.y.first));
  return entries.object();
}

Object Converter<VarianceExam>::to(const VarianceExam& exam) {
  const Dict<std::string, Object> entries;
  entries.set("trend_x", to_python(exam.trend_x));
  entries.set("trend_y", to_python(exam.trend_y));
  entries.set("variance_x", to_python(exam.variance_x));
  entries.set("variance_y", to_python(exam.variance_y));
  return entries.object();
}

}  // namespace python
}  // namespace kesto
