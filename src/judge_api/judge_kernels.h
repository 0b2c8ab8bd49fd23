// The kernels of src/judge/ as the host calls them: on lists with their lengths, for dictionaries and tuples.
#pragma once

#include "python/call.h"

#include "judge/defect_placement.h"
#include "judge/micro_defect.h"
#include "judge/quadratic_fit.h"
#include "judge/slope.h"
#include "judge/variance.h"
#include "judge_api/matrix_lists.h"

namespace kesto {

// Has no instances. A kernel that takes no matrix is published as it is.
struct JudgeKernels {
  static MicroDefectScores micro_defect_calculate(const MatrixLists<Node>& ref_data, Int x_len, Int y_len);

  static VarianceExam variance_exam(const MatrixLists<Node>& mu_ref, Int x_len, Int y_len);

  static bool slope_check_adjacent(Int x, Int y, const MatrixLists<Node>& target, const MatrixLists<Node>& deviated,
                                   Int x_len, Int y_len);

  static SlopeCheck slope_build_and_check(const MatrixLists<Node>& ref_matrix, Int x_len, Int y_len,
                                          double deviation_pct, bool subtract_offset,
                                          const python::Callback<bool(Int, Int)>& ignore_fn);
};

namespace python {

template <>
struct Converter<MicroDefectScores> {
  static Object to(const MicroDefectScores& result);
};

template <>
struct Converter<VarianceExam> {
  static Object to(const VarianceExam& exam);
};

}  // namespace python
}  // namespace kesto
