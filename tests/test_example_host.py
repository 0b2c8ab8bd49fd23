"""The example host, and the demo with each of its faults."""

import re
import runpy

import pytest
from model.kesto_model.trial_runner import TEST_ITEMS

import demo
import host
from rig import EXAMPLES, failed, passed
from sim import Raised, Unplugged

DRAWINGS = 38, 39, 40
NOT_COLLECTED = failed("Fail. Touches could not be collected", "Touches could not be collected")

# The items that each fault fails, and the remark of the first of them.
FAULTS = {
    "open-node": ([28, 29, 31, 35, 36], r"Screen\[0\] read \(16384~23\d{3}\), fail hi=0 lo=1"),
    "weak-line": ([31, 35, 36], r"Screen\[0\] defect nodes 7 > 0"),
    "jitter": ([32], None),
    "leak": ([33], None),
    "dead-key": ([34], None),
    "ghost-touch": ([40], r"Detected \d+ false touch points"),
    "noise": ([41], None),
    "low-supply": ([15], r"3V3=2700mV out of \[2970,3630\]"),
    "reset-open": ([16], None),
    "pin-fault": ([20, *range(28, 37)], "Pin Fault fail seq=3"),
}


@pytest.fixture
def run_demo(clock, monkeypatch, capsys):
    """Runs the demo as a program; returns its exit status and what it printed."""

    def run(*arguments):
        monkeypatch.setattr("sys.argv", ["demo.py", *arguments])
        with pytest.raises(SystemExit) as ended:
            runpy.run_path(str(EXAMPLES / "demo.py"), run_name="__main__")
        return ended.value.code, capsys.readouterr().out

    return run


def conclusions(output):
    """The (index, name, result) of each item's line."""
    lines = re.findall(r"^ ?(\d+)  (.+?) +(PASS|FAIL|NA)\b", output, re.MULTILINE)
    return [(int(idx), name, result) for idx, name, result in lines]


def test_the_demo_passes_a_good_blank_panel_with_a_line_for_each_item(run_demo):
    status, output = run_demo()
    assert conclusions(output) == [
        (idx, TEST_ITEMS[idx][1], "NA" if idx in (1, 14, 27, 37, 42) else "PASS") for idx in [1, 0, *range(2, 43)]
    ]
    assert "Pass. Firmware download completed" in output and "Pass. Loaded panel.xcfg" in output
    assert status == 0 and output.endswith("\nVerdict: PASS\n")


@pytest.mark.parametrize("fault", demo.FAULTS)
def test_each_fault_of_the_demo_fails_its_items_and_shows_their_remarks(run_demo, fault):
    items, detail = FAULTS[fault]
    status, output = run_demo(fault)
    assert [idx for idx, _, result in conclusions(output) if result == "FAIL"] == items
    remarks = re.findall(r"^(.+): FAIL\n(?:    (.*)\n)?", output.removesuffix("Verdict: FAIL\n"), re.MULTILINE)
    assert [name for name, _ in remarks] == [TEST_ITEMS[idx][1] for idx in items]
    assert re.fullmatch(detail or "", remarks[0][1])
    assert status == 1 and output.endswith("\nVerdict: FAIL\n")


def test_the_strokes_of_the_operator_are_judged(rig):
    assert [rig.item(idx) for idx in DRAWINGS] == [
        passed("Pass", "Touch count 21 (need >=10)"),
        passed("Pass", "All 2 segments covered"),
        passed("Pass", "No false trigger"),
    ]


def test_a_screen_that_reports_no_touch_fails_both_drawings(rig):
    rig.station.controller.poke(100, 0, [0])
    assert rig.item(38) == failed("Fail. Touch count 0 (need >=10)", "Touch count 0 (need >=10)")
    assert rig.item(39) == failed("Fail. No touch trajectory", "No touch trajectory")


@pytest.mark.parametrize("idx", DRAWINGS)
@pytest.mark.parametrize(
    "fault, at", [(Unplugged(), 0), (Unplugged(), 20), (Raised(OSError("gone for a moment")), 20)], ids=str
)
def test_a_collection_that_failed_fails_its_drawing(rig, idx, fault, at):
    rig.station.inject(fault, at)
    assert rig.item(idx) == NOT_COLLECTED


def test_an_empty_fixture_gets_a_verdict(clock, tmp_path, capsys):
    test = host.set_up(EXAMPLES / "profile.xml", tmp_path, lambda mode, patterns: None)
    assert host.run(test) is False
    output = capsys.readouterr().out
    assert "Inspector Options: FAIL\n    No chip.\n" in output and output.endswith("\nVerdict: FAIL\n")
