#include "judge_api/judge_kernels.h"

#include "python/publish.h"

using namespace kesto;
using python::Default;

PYBIND11_MODULE(judge_kernels, handle) {
  python::Module m(handle, "The numeric judgements of node matrices.");

  m.constant("reference_no_offset",
             python::get_attribute<python::Object, "reference_no_offset">(m.require("node_frame")));

  python::Class<JudgeKernels>(m, "JudgeKernels",
                              "Static judgements of matrices indexed [x][y]; None is a node left out.")
      .constant("MIN_XY_SIZE", min_xy_size)
      .static_method("micro_defect_calculate", &JudgeKernels::micro_defect_calculate,
                     "The score of every line, and the percent differences between neighbouring lines.", "ref_data",
                     "x_len", "y_len")
      .static_method("micro_defect_scan", micro_defect_scan,
                     "Flags the differences that exceed their threshold; returns (flags, passed).", "data",
                     "thr_border", "thr_center")
      .static_method("_polyfit2", polyfit2, "The least-squares quadratic about the mean position: (xbar, a, b, c).",
                     "xs", "ys")
      .static_method("_trend_line", trend_line, "The integer trend at every position of one line.", "values")
      .static_method("variance_exam", &JudgeKernels::variance_exam,
                     "The trend of every x line and y line, and how far each node stands from them.", "mu_ref", "x_len",
                     "y_len")
      .static_method("variance_check_allow_defect", variance_check_allow_defect,
                     "Whether the placement rule allows these failing nodes; returns (ok, message).", "fail_type",
                     "fail_pts")
      .static_method("slope_check_adjacent", &JudgeKernels::slope_check_adjacent,
                     "Whether one node stands above the reduced values of its four neighbours.", "x", "y", "target",
                     "deviated", "x_len", "y_len")
      .static_method("slope_build_and_check", &JudgeKernels::slope_build_and_check,
                     "Applies the slope rule to every node; returns (result matrix, passed).", "ref_matrix", "x_len",
                     "y_len", "deviation_pct", "subtract_offset", Default{"ignore_fn", std::nullopt});
}
