"""Items 38 to 41: the drawing tests, as the sequencer hands them to the host, and the noise level."""

import pytest

from rig import FAIL, NOT_APPLICABLE, UNTOUCHED, failed, passed
from sim import Chip, Panel, Raised, Unplugged

DRAWINGS = {38: "INTEGRATE_FreeRun", 39: "INTEGRATE_FillInDraw", 40: "INTEGRATE_FalseTrigger"}
NOT_RESPONDING = failed("Fail. Chip not responding")


def test_the_host_is_told_the_mode_the_patterns_the_timeout_and_the_screen(rig):
    calls = []
    rig.test.draw_test_callback = lambda *arguments: calls.append(arguments) or (True, "")
    for idx, section in DRAWINGS.items():
        rig.set(f"{section}/ScreenData", Timeout=idx).item(idx)
    patterns = [
        {"x_start": -45, "y_start": -45, "x_stop": 45, "y_stop": 45, "width": 80},
        {"x_start": 45, "y_start": -45, "x_stop": -45, "y_stop": 45, "width": 80},
    ]
    assert calls == [("freerun", None, 38, 0), ("drawing", patterns, 39, 0), ("falsetrigger", None, 40, 0)]


@pytest.mark.parametrize(
    "answer, record",
    [
        ((True, "All well"), passed("Pass", "All well")),
        ([1, None], passed("Pass", "")),
        ((False, "Lücke {0}"), failed("Fail. Lücke {0}", "Lücke {0}")),
        ((None, ""), failed("Fail. ", "")),
    ],
)
def test_the_answer_of_the_host_is_the_conclusion(rig, answer, record):
    rig.test.draw_test_callback = lambda *_: answer
    assert {rig.item(idx) for idx in DRAWINGS} == {record}


@pytest.mark.parametrize("answer", [None, True, (True,), (True, "", ""), (True, 5)])
def test_an_answer_of_another_shape_ends_the_run_and_fails_it(rig, answer):
    rig.enable_only(38).test.draw_test_callback = lambda *_: answer
    with pytest.raises((TypeError, ValueError)):
        rig.test.run_all_test()
    assert (rig.record(38), rig.test.get_overall_result()) == (UNTOUCHED, FAIL)


@pytest.mark.parametrize("idx", DRAWINGS)
def test_a_drawing_is_na_without_the_first_screen_or_without_a_hook(rig, idx):
    settings = f"{DRAWINGS[idx]}/ScreenData"
    assert rig.set(settings, PerformTest=False).item(idx) == NOT_APPLICABLE
    rig.test.draw_test_callback = None
    assert rig.set(settings, PerformTest=True).item(idx) == NOT_APPLICABLE


@pytest.mark.parametrize("noise_object", [72, 62])
@pytest.mark.parametrize(
    "level, record", [(10, passed("Pass. peak 10", "Peak noise 10 <= 10")), (0xAB, failed("Fail. peak 171 > 10"))]
)
def test_noise_may_reach_its_limit(rig_up, noise_object, level, record):
    assert rig_up(chip=Chip(noise_object=noise_object), panel=Panel(noise_level=level)).item(41) == record


def test_the_peak_is_the_highest_level_that_the_noise_object_reports_in_this_collection(rig, clock):
    controller = rig.station.controller
    rig.agent.message.append("T072 05 00 00 00 63")
    controller.post(72, [99, 99, 99, 7, 99])
    controller.post(56, [99] * 6)
    start = clock.now
    record = rig.set("INTEGRATE_NoiseLevel", Timeout=4, Level=8).item(41)
    assert record == passed("Pass. peak 7", "Peak noise 7 <= 8")
    assert 4 <= clock.now - start < 4.5 and controller.peek(72)[0] == 0xFF


def test_a_chip_without_a_noise_object_has_the_peak_0(rig_up):
    assert rig_up(chip=Chip(lacks=(72,))).item(41) == passed("Pass. peak 0", "Peak noise 0 <= 10")


@pytest.mark.parametrize(
    "fault, at", [(Unplugged(), 0), (Unplugged(), 20), (Raised(OSError("gone for a moment")), 20)], ids=str
)
def test_a_collection_that_broke_off_is_not_taken_for_silence(rig, fault, at):
    rig.station.inject(fault, at)
    assert rig.item(41) == NOT_RESPONDING
