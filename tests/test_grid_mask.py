import math
import re

import pytest
from hypothesis import given
from hypothesis import strategies as st
from model.kesto_model.grid_mask import NodeRule, NodesConfig

from support import published_fields

MEGABYTE = 1_000_000


@pytest.fixture
def load(tmp_path):
    """Makes the NodesConfig of a file with these lines. A lone surrogate stands for a byte that is not UTF-8."""

    def config_of(*lines):
        path = tmp_path / "règles.txt"
        path.write_bytes("\r\n".join(lines).encode("utf-8", "surrogateescape"))
        return NodesConfig(cfg_path=path)

    return config_of


def bounds(rule):
    return rule.x_low, rule.x_high, rule.y_low, rule.y_high, rule.ref_low, rule.ref_high


def rules(config):
    return [bounds(rule) for rule in config.nodes]


def test_the_words_that_the_host_compares_with():
    assert {name: word for name, word in vars(NodesConfig).items() if name.isupper()} == {
        "NOCFG": "NoCFG",
        "FAIL": "Fail",
        "NOTCHECKED": "NotChecked",
        "EXCEPTION": "Exception",
        "DONTCARE": "DontCare",
        "PASS": "Pass",
        "MODE_NONE": "None",
        "MODE_DIFF": "Diff",
        "MODE_REFRANGE": "RefRange",
    }


@pytest.mark.parametrize(
    "lines, mode, allowed",
    [
        (["Mode=Diff", " MODE : refrange, really"], "RefRange", False),
        (["mode=diff", "Mode=Other", "# Mode=RefRange"], "Diff", False),
        (["\ufeffMode=Diff", "AllowNoRule=TRUE", "AllowNoRule=maybe"], "None", True),
        (["allownorule=true", "AllowNoRule = true", " AllowNoRule=true"], "None", False),
        (["AllowNoRule=true", "AllowNoRule=true =False"], "None", False),
    ],
)
def test_mode_and_allow_lines(load, lines, mode, allowed):
    config = load(*lines)
    assert (config.mode, config.is_allow_no_rule, config.nodes) == (mode, allowed, [])


@pytest.mark.parametrize(
    "line, made",
    [
        ("Nodes=(3, 4, 100~200)", [(3, 3, 4, 4, 100, 200)]),
        ("\tnodes : ( 0 ~ 9 , 10~5, X ) # caf\udce9, too", [(0, 9, 10, 5, -1, -1)]),
        ("Nodes=(1,2,Ignore)\rNodes=(1,2, none)", [(1, 1, 2, 2, -1, -1)] * 2),
        ("Nodes=(all, 0~5, -10~10)", [(0, 0, 0, 5, -10, 10)]),
        ("Nodes=(1, 2~3, 4, 5)", [(1, 3, 4, 4, 5, 5)]),
        ("Nodes=(0~9, 0~9)", []),
        ("   #Nodes=(1, 2, 3)", []),
        ("\\Nodes=(1, 2, 3)", []),
    ],
)
def test_nodes_lines(load, line, made):
    assert rules(load(line)) == made


def bounds_by_pattern(part):
    first, span = re.search(r"-?\d+", part), re.search(r"(-?\d+)\s*~\s*(-?\d+)", part)
    return (int(first[0]), int(span[2] if span else first[0])) if first else (0, 0)


PARTS = st.lists(st.sampled_from([*"12-~~ ,()a", "3~4", "5 ~ -6"]), max_size=6).map("".join)


@given(st.lists(st.builds("Nodes=({},{},{}){}".format, PARTS, PARTS, PARTS, PARTS), min_size=5))
def test_odd_lines_are_read_as_the_patterns_of_the_format_read_them(load, lines):
    splits = [re.search(r"\(\s*(.+)\s*\,\s*(.+)\s*\,\s*(.+)\s*\)", line) for line in lines]
    assert rules(load(*lines)) == [sum(map(bounds_by_pattern, split.groups()), ()) for split in splits if split]


@pytest.mark.parametrize(
    "start, filler, count, end, made",
    [
        ("Nodes=(", ",", 5000, "", []),
        ("Nodes=()", "1,", 5000, "", []),
        ("Nodes=(1", ",", 5000, "2,3)", [(1, 1, 2, 2, 3, 3)]),
        ("Nodes=(", "(", MEGABYTE, ")", []),
        ("Nodes=(1", " ~", MEGABYTE // 2, ",2,3)", [(1, 1, 2, 2, 3, 3)]),
        ("", " ", MEGABYTE, "Nodes=(1,2,3)", [(1, 1, 2, 2, 3, 3)]),
        ("Mode", " ", MEGABYTE, "?", []),
    ],
)
def test_a_huge_line_is_read_like_any_other(load, start, filler, count, end, made):
    assert rules(load(start + filler * count + end, "Nodes=(4,5,6)")) == made + [(4, 4, 5, 5, 6, 6)]


@pytest.mark.parametrize(
    "part", ["1~99999999999999999999", "-9223372036854775809", "0~9223372036854775808", "7" * MEGABYTE]
)
def test_a_bound_beyond_64_bits_refuses_the_file(load, part):
    assert rules(load(f"Nodes=(1, 2, {2**63 - 1})", f"Nodes=({-(2**63)}~0, 0, 5)")) == [
        (1, 1, 2, 2, 2**63 - 1, 2**63 - 1),
        (-(2**63), 0, 0, 0, 5, 5),
    ]
    for parts in [(part, "0", "5"), ("0", part, "5"), ("0", "0", part)]:
        config = load("Nodes=(0~9, 0~9, x)", "Nodes=({}, {}, {})".format(*parts))
        assert (config.nodes, config.check(0, 0, 5), config.check_plane(0, 0, 1, 1, [[5]])) == (None, "NoCFG", "NoCFG")
        assert config.parse_cfg(config.cfg_path) is False
        with pytest.raises(OverflowError):
            NodesConfig._parse_node(*parts)


@pytest.mark.parametrize(
    "lines, mode, allow_no_rule",
    [
        (["Mode=Diff", "AllowNoRule=true", "Nodes=(0, 0, 1~99999999999999999999)", "Mode=RefRange"], "Diff", True),
        (["Mode=Diff", "Nodes=(99999999999999999999, 0, 1)", "AllowNoRule=true"], "Diff", False),
        (["Nodes=(0, 0, 99999999999999999999)", "Mode=Diff", "AllowNoRule=true"], "None", False),
    ],
)
def test_a_refused_file_keeps_the_mode_and_the_flag_that_its_lines_before_the_fault_set(
    load, lines, mode, allow_no_rule
):
    config = load("Mode=RefRange", "AllowNoRule=true")
    load(*lines)  # The same file, rewritten.
    assert config.parse_cfg(config.cfg_path) is False
    assert (config.nodes, config.mode, config.is_allow_no_rule) == (None, mode, allow_no_rule)


def test_without_a_file_there_are_no_rules(load, tmp_path):
    assert published_fields(NodesConfig("absent.txt")) == {
        "cfg_path": "absent.txt",
        "nodes": None,
        "mode": "None",
        "is_allow_no_rule": False,
        "num_x": -1,
        "num_y": -1,
        "nodes_detect_result": None,
        "nodes_result": None,
    }
    config = load("Mode=Diff", "AllowNoRule=true", "Nodes=(0, 0, 1)")
    for name in [None, "", tmp_path, "nul\0"]:
        assert config.parse_cfg(config.cfg_path) is True and config.check(0, 0, 1) == "Pass"
        assert config.parse_cfg(fname=name) is False
        assert (config.nodes, config.mode, config.is_allow_no_rule) == (None, "None", False)

    assert (config.check(0, 0, 1), config.check_detail(0, 0, 1)) == ("NoCFG", ("NoCFG", ""))
    assert config.node_shall_be_ignored(0, 0) is True
    assert config.check_plane(0, 0, 1, 2, [[1, 1]]) == "NoCFG"
    assert (config.nodes_detect_result, config.nodes_result) == ([["NoCFG", "NotChecked"]], [["", ""]])


@pytest.mark.parametrize(
    "x, y, value, word, note",
    [
        (0, 0, 100, "Pass", "R0"),
        (3, 5, 200.0, "Pass", "R0"),
        (3, 5, 300, "Pass", "R1"),
        (0, 0, 200.9, "Fail", "200>200"),
        (0, 0, 50, "Fail", "50<100"),
        (3, 5, 250, "Fail", "250 not in 100~400"),
        (3, 5, 401, "Fail", "401>400"),
        (8, 8, 150000, "Fail", "150000 not in 100000~300000"),
        (1, 1, 50, "DontCare", "R2"),
        (7, 7, None, "DontCare", "R3"),
        (3.5, 5, None, "NotChecked", "No rule"),
        (3, 6, 100, "NotChecked", "No rule"),
    ],
)
def test_the_first_rule_that_accepts_a_node_decides(load, x, y, value, word, note):
    parts = ["0~3, 0~5, 100~200", "3, 5, 300~400", "1, 1, x", "7, 7, -10~10", "8, 8, 200000~300000"]
    config = load(*(f"Nodes=({part})" for part in parts))
    assert config.check(x, y, value) == word
    assert config.check_detail(x=x, y=y, ref_val=value) == (word, note)


def test_a_value_that_is_no_number_never_passes(load):
    config = load("Nodes=(0, 0~1, 0~200)")
    assert config.check(0, 0, math.nan) == "Fail"
    for value, error in [(None, TypeError), (math.nan, ValueError), (math.inf, OverflowError)]:
        with pytest.raises(error):
            config.check_detail(0, 0, value)
        assert config.check_plane(0, 0, 1, 2, [[5, value]]) == "Exception"
        assert (config.nodes_detect_result, config.nodes_result) == ([["Pass", "NotChecked"]], [["R0", ""]])


def test_the_host_may_edit_the_rules(load):
    config = load("Nodes=(0, 0, 1)")
    config.nodes[0].ref_high = 9
    config.nodes += [NodeRule(1, 1, ref_high=5), NodesConfig._parse_node("2", "0", "x")]
    assert [config.check(x, 0, 5) for x in range(4)] == ["Pass", "Pass", "DontCare", "NotChecked"]


def test_every_node_of_a_plane_is_judged(load):
    config = load("Nodes=(10, 20~21, 100~200)", "Nodes=(11, 20, x)")
    assert config.check_plane(start_x=10, start_y=20, num_x=2, num_y=2, raw_data=[[99, 100], [None, 0]]) == "Fail"
    assert (config.num_x, config.num_y) == (2, 2)
    assert config.nodes_detect_result == [["Fail", "Pass"], ["DontCare", "NotChecked"]]
    assert config.nodes_result == [["99<100", "R0"], ["R1", "No rule"]]

    held, sound = config.nodes_result, [[100, 100], [0, 0]]
    assert config.check_plane(10, 20, 2, 2, sound) == "Fail"
    config.is_allow_no_rule = True
    assert config.check_plane(10, 20, 2, 2, sound) == "Pass"
    assert config.check_plane(10, 20, 1, 1, [[99]]) == "Fail"
    assert held[0] == ["99<100", "R0"]


def test_a_plane_reports_errors_by_its_word(load):
    config = load("AllowNoRule=true", "Nodes=(0, 0, 1)")
    assert config.check_plane(0, 0, 1000, 1, [[1]] * 1000) == "Pass"
    before = published_fields(config)
    for size in [(0, 1), (1001, 1), (1, 0), (1, 1001), ("1", 1), (1, 2**70)]:
        assert config.check_plane(0, 0, *size, [[1] * 1001] * 1001) == "Exception"
        assert published_fields(config) == before
    for start_x, data in [(0, [[1]]), (0, [[1], []]), (0, None), (None, [[1], [1]]), (2**63 - 1, [[1], [1]])]:
        assert config.check_plane(start_x, 0, 2, 1, data) == "Exception"

    class Interrupting:
        def __float__(self):
            raise KeyboardInterrupt

    with pytest.raises(KeyboardInterrupt):
        config.check_plane(0, 0, 1, 1, [[Interrupting()]])


def test_only_an_ignoring_rule_or_none_at_all_leaves_a_node_out(load):
    config = load("Nodes=(0, 0, x)", "Nodes=(1, 0, -10~10)", "Nodes=(2, 0, -1~5)", "Nodes=(3, 0, 5)", "Nodes=(3, 0, x)")
    assert [config.node_shall_be_ignored(x, 0) for x in range(5)] == [True, False, False, False, True]


@pytest.mark.parametrize("ranges", ["10~5, 3~0", "0~3, 10~5"])
def test_a_reversed_range_before_the_covering_rule_is_an_error(load, ranges):
    config = load("Nodes=(0, 0, 1)", f"Nodes=({ranges}, 1)", "Nodes=(1, 1, 1)")
    assert config.node_shall_be_ignored(0, 0) is False
    assert config.check(1, 1, 1) == "Pass"
    with pytest.raises(ValueError, match="^ERROR: 10 must be smaller than 5$"):
        config.node_shall_be_ignored(1, 1)
