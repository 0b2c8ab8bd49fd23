import copy
import math

import pytest
from hypothesis import given
from hypothesis import strategies as st
from model.kesto_model.judge_kernels import JudgeKernels

import plain_kernels

INTEGERS = st.sampled_from([0, 0, -5, 383, 384, 16000, 16001, 16384]) | st.integers(-100, 40000)
VALUES = INTEGERS | st.floats(-100, 40000) | st.integers(2**53, 2**53 + 8)
NODES = st.none() | VALUES
ANY_NODES = NODES | st.sampled_from([math.nan, math.inf, -math.inf, -0.0, 1e308])

MATRIX_KERNELS = [
    JudgeKernels.micro_defect_calculate,
    JudgeKernels.variance_exam,
    lambda *matrix: JudgeKernels.slope_build_and_check(*matrix, 10, True),
]


@st.composite
def matrices(draw, nodes, shortest=0, holes=0):
    """(matrix, x_len, y_len), with up to `holes` more nodes left out."""
    x_len, y_len = draw(st.integers(shortest, 9)), draw(st.integers(shortest, 9))
    matrix = [[draw(nodes) for _ in range(y_len)] for _ in range(x_len)]
    for _ in range(draw(st.integers(0, holes))):
        matrix[draw(st.integers(0, x_len - 1))][draw(st.integers(0, y_len - 1))] = None
    return matrix, x_len, y_len


def outcome(function, *arguments):
    """As text, which tells every two floats apart, 0 from 0.0, and one order of keys from another."""
    try:
        return repr(function(*arguments))
    except ValueError as error:
        return repr(error)


@given(matrices(NODES) | matrices(ANY_NODES))
def test_micro_defect_scores_are_those_of_plain_python_bit_for_bit(matrix):
    assert outcome(JudgeKernels.micro_defect_calculate, *matrix) == repr(plain_kernels.micro_defect_calculate(*matrix))


@given(matrices(VALUES, shortest=5, holes=5) | matrices(NODES))
def test_variances_are_those_of_plain_python_bit_for_bit(matrix):
    assert outcome(JudgeKernels.variance_exam, *matrix) == outcome(plain_kernels.variance_exam, *matrix)


@given(st.dictionaries(st.integers(1, 200), st.floats(-1e5, 1e5), min_size=4))
def test_the_fit_is_that_of_plain_python_bit_for_bit(points):
    xs, ys = list(points), list(points.values())
    assert repr(JudgeKernels._polyfit2(xs, ys)) == repr(plain_kernels.polyfit2(xs, ys))


@given(
    matrices(ANY_NODES),
    st.sampled_from([0, 10, 100]) | st.floats(-10, 110),
    st.booleans(),
    st.sampled_from([None, lambda x, y: (x + 2 * y) % 3]),
)
def test_slopes_are_those_of_plain_python(matrix, deviation, subtract_offset, ignore_fn):
    arguments = (*matrix, deviation, subtract_offset, ignore_fn)
    assert repr(JudgeKernels.slope_build_and_check(*arguments)) == repr(plain_kernels.slope_build_and_check(*arguments))


@pytest.mark.parametrize("kernel", MATRIX_KERNELS)
def test_a_kernel_reads_exactly_the_entries_within_the_lengths(kernel):
    square = [[20000 + 7 * x * y for y in range(4)] for x in range(4)]
    larger = [(*line, "unread") for line in square] + ["unread"]
    before = copy.deepcopy(square)
    assert kernel(larger, 4, 4) == kernel(square, 4, 4)
    assert square == before

    for lacking in [(square, 5, 4), (square, 4, 5), (square[:3] + [[1, 2, 3]], 4, 4), (square, 2**62, 2**62)]:
        with pytest.raises(IndexError):
            kernel(*lacking)
    with pytest.raises(TypeError):
        kernel(larger, 4, 5)


@pytest.mark.parametrize("kernel", MATRIX_KERNELS)
def test_lengths_beyond_memory_end_in_an_error_at_once(kernel):
    with pytest.raises((MemoryError, ValueError)):
        kernel([], 2**62, 0)


@pytest.mark.parametrize(
    "line, score",
    [
        ([0, 500, 600, 700, 0], 600.0),
        ([0, 16884, 16984, 17084, 0], 600.0),
        ([-5, 500, 600, 700, 0], 595.0),
        ([0, 500, 600, 700, 800, 0, 900, 900, 900], 650.0),
        ([500, None, 600, -100, 2100, 800], 1000.0),
        ([0, 100, 200, 300, 0], 0),
        ([0, 16434, 16484, 16534, 0], 100.0),
        ([0, 500, 500], 0.0),
        ([None, None, None], 0.0),
    ],
)
def test_a_line_scores_the_inner_nodes_of_its_first_run(line, score):
    assert repr(JudgeKernels.micro_defect_calculate([line], 1, len(line))["score_x"]) == repr([score])


def test_differences_begin_at_the_first_line_with_a_positive_node():
    matrix = [[0] * 5, [0, 2000, 2100, 2200, 0], [0, 2400, 2500, 2600, 0], [0] * 5]
    assert JudgeKernels.micro_defect_calculate(ref_data=matrix, x_len=4, y_len=5) == {
        "score_x": [0.0, 2100.0, 2500.0, 0.0],
        "score_y": [0.0] * 5,
        "micro_diff_x": [0.0, pytest.approx(17.391304), 200.0],
        "micro_diff_y": [0.0] * 4,
        "ref_all_zero": False,
        "first_x": 1,
        "first_y": 1,
    }
    faint = JudgeKernels.micro_defect_calculate([[0] * 5, [0, 900, 1000, 1100, 0]], 2, 5)
    assert (faint["score_x"], faint["micro_diff_x"], faint["ref_all_zero"]) == ([0.0, 1000.0], [0.0], True)
    empty = JudgeKernels.micro_defect_calculate([], -1, 2)
    assert list(empty.values()) == [[], [0.0, 0.0], [], [0.0], True, -1, -1]


@pytest.mark.parametrize(
    "data, center, flags",
    [
        ([5.0, 1.0, 12.0, 1.0, 30.0], 10, [False, False, True, False, True]),
        ([5.0, 1.0, 12.0, 1.0, 30.0], 12, [False, False, False, False, True]),
        ([20, 10, 20], 10, [False, False, False]),
        ([25.0], 99, [True]),
        ([-25.0, 0.0], 10, [True, False]),
    ],
)
def test_the_ends_of_a_scan_have_their_own_threshold(data, center, flags):
    assert JudgeKernels.micro_defect_scan(data=data, thr_border=20, thr_center=center) == (flags, not any(flags))


def test_a_scan_of_nothing_does_not_pass():
    with pytest.raises(IndexError):
        JudgeKernels.micro_defect_scan([], 20, 10)


def test_trend_lines():
    assert JudgeKernels._polyfit2([1, 2, 3, 4], [7.0] * 4) == (2.5, 0, 0, 7)
    assert JudgeKernels._polyfit2([1, 2, 3, 4], [10.0, 20.0, 30.0, 40.0]) == (2.5, 0, 10, 25)
    assert JudgeKernels._trend_line([None, 10, 20, 30, 40]) == [0, 10, 20, 30, 40]
    assert JudgeKernels._trend_line([-1.5, -0.5, 0.5, 1.5, 2.5]) == [-1, 0, 0, 1, 2]


def test_a_variance_is_the_integer_part_of_the_node_less_its_trend():
    matrix = [[100.5] * 5 for _ in range(5)]
    matrix[0][1] = None
    exam = JudgeKernels.variance_exam(mu_ref=matrix, x_len=5, y_len=5)
    assert exam["trend_x"] == exam["trend_y"] == [[100] * 5] * 5
    assert exam["variance_x"] == exam["variance_y"] == [[0, None, 0, 0, 0]] + [[0] * 5] * 4


@pytest.mark.parametrize(
    "matrix, error, text",
    [
        ([[1, 2, 3, None]] + [[1] * 4] * 4, ValueError, "^valid nodes 3 <= 3, too few for trend line$"),
        ([[1] * 4, [1, 2, None, None], [1] * 4], ValueError, "^valid nodes 2 <= 3"),
        ([[1, 2, 3, math.nan]] * 4, ValueError, "NaN"),
        ([[1, 2, 3, math.inf]] * 4, ValueError, "NaN"),
        ([[1e19] * 4] * 4, OverflowError, "64"),
    ],
)
def test_a_line_without_an_integer_trend_ends_the_exam(matrix, error, text):
    assert JudgeKernels.MIN_XY_SIZE == 3
    with pytest.raises(error, match=text):
        JudgeKernels.variance_exam(matrix, len(matrix), 4)


@pytest.mark.parametrize(
    "xs, ys, error", [([], [], ZeroDivisionError), ([2] * 4, [1] * 4, ZeroDivisionError), ([1, 2, 3], [1], ValueError)]
)
def test_a_fit_without_a_solution_is_an_error(xs, ys, error):
    with pytest.raises(error):
        JudgeKernels._polyfit2(xs, ys)


@pytest.mark.parametrize(
    "rule, points, verdict",
    [
        (7, [], (True, "All pass")),
        (0, [(1, 1), (1, 2)], (True, None)),
        (9, [(1, 1)], (True, None)),
        (1, [(0, 0), (9, 9), (9, 8), (4, 4)], (False, "Defect nodes (0 0) (4 4) too close(<5).")),
        (2, [(3, 5), (6, 9)], (True, None)),
        (2, [(3, 5), (5, 8)], (False, "Defect nodes (3 5) (5 8) too close(<4).")),
        (4, [(2, 2), (1, 1)], (False, "Defect nodes (2 2) (1 1) too close(<2).")),
        (4, [(3, 2), (1, 1)], (True, None)),
        (5, [(x, 0) for x in range(5)], (False, "Continuous X defect node at (0,0)")),
        (6, [(2, 5), (2, 3), (2, 6), (2, 4)], (False, "Continuous Y defect node at (2,3)")),
        (6, [(2, 3), (2, 4), (2, 5), (2, 7)], (True, None)),
        (8, [(5, 4), (4, 4)], (False, "Continuous X defect node at (4,4)")),
        (8, [(4, 4), (5, 4), (4, 5)], (False, "Continuous Y defect node at (4,4)")),
    ],
)
def test_the_placement_of_allowed_defects(rule, points, verdict):
    assert JudgeKernels.variance_check_allow_defect(fail_type=rule, fail_pts=points) == verdict


@pytest.mark.parametrize(
    "matrix, deviation, subtract_offset, result",
    [
        ([[900, 1000]], 10, False, [[False, True]]),
        ([[901], [1000]], 10, False, [[True], [True]]),
        ([[17284, 17384]], 10, True, [[False, True]]),
        ([[17284, 17384]], 10, False, [[True, True]]),
        ([[5, 5]], 0, False, [[False, False]]),
        ([[-10, -10]], 10, False, [[False, False]]),
        ([[1, None], [None, 1000]], 10, False, [[True, True], [True, True]]),
        ([[0]], 10, True, [[True]]),
        ([[2**53 + 1, 2**53]], 0, False, [[True, False]]),
        ([[2**63 - 1, 2**63 - 1]], 0, False, [[False, False]]),
    ],
)
def test_a_node_must_stand_above_its_reduced_neighbours(matrix, deviation, subtract_offset, result):
    checked = JudgeKernels.slope_build_and_check(matrix, len(matrix), len(matrix[0]), deviation, subtract_offset)
    assert checked == (result, all(map(all, result)))


def test_the_slope_filter_is_asked_in_both_passes_and_its_error_ends_the_call():
    asked = []

    def ignore_the_peak(x, y):
        asked.append((x, y))
        return y == 1

    matrix = [[1, 1000, None]]
    checked = JudgeKernels.slope_build_and_check(matrix, 1, 3, 10, subtract_offset=False, ignore_fn=ignore_the_peak)
    assert checked == ([[True, None, True]], True)
    assert asked == [(0, 0), (0, 1), (0, 2)] * 2
    with pytest.raises(KeyError):
        JudgeKernels.slope_build_and_check(matrix, 1, 3, 10, False, lambda x, y: {}[x])


def test_the_slope_of_one_node():
    target, deviated = [[900, None], [901, 1]], [[900.0, 900.0], [0.0, None]]
    checked = [JudgeKernels.slope_check_adjacent(x, y, target, deviated, 2, 2) for x in (0, 1) for y in (0, 1)]
    assert checked == [False, True, True, False]
    assert JudgeKernels.slope_check_adjacent(0, 0, target, deviated, x_len=2, y_len=1)
    with pytest.raises(IndexError):
        JudgeKernels.slope_check_adjacent(1, 0, target, deviated, 3, 2)
