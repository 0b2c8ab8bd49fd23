"""Items 28 to 36, and the way in which they get their references.

The panels here are perfectly even. A sound node reads 16384 + 7000 * (1 - exp(-charge time / 8)): 23337 at the chip's
own charge time of 40, and 22809 at half of it.
"""

import copy
import math

import pytest
from model.kesto_model.node_frame import NodeFrameType

from rig import FAIL, NOT_APPLICABLE, PASS, PASSED, failed, passed
from sim import Area, Chip, ObjectEntry, Panel, Raised, Refused, crack, jitter, leak, open_circuit, short_circuit, weak
from sim.diagnostics import DELTAS, REFERENCES
from support import pauses

OPTIONS = "InspectorOptions"
SCREEN_SETTINGS = {
    28: "SENSOR_1Region/ScreenData",
    29: "SENSOR_9Region/ScreenData",
    31: "SENSOR_SensorVariant/ScreenData",
    32: "SENSOR_DeltaLimit/ScreenData",
    35: "SENSOR_MicroDefect/ScreenData",
    36: "SENSOR_Slope/ScreenData",
}
TWO_SCREENS = {"x_lines": 20, "screens": (Area(0, 0, 10, 7), Area(10, 0, 10, 7))}
WRONG_DATA = failed("Fail. Wrong data screen 0")
ONE_DEFECT = failed("Fail. Screen 0 defect > 0", "Screen[0] defect nodes 1 > 0")
MICRODEFECT = failed("Fail. Screen 0 microdefect", "Screen[0] microdefect detected.")
SLOPE = failed("Fail. Screen 0 slope", "Screen[0] slope fail.")


@pytest.fixture
def rig_on(rig_up, monkeypatch):
    """Makes a started rig on an even panel with the given flaws. A second screen has the settings of the first."""
    monkeypatch.setattr("sim.panel.SPREAD", 0)

    def make(*flaws, chip=Chip(), **geometry):
        rig = rig_up(chip=chip, panel=Panel(flaws=list(flaws), **geometry))
        for section in rig.profile.profile:
            section.extend(copy.deepcopy(section.findall("ScreenData") + section.findall("KeyArrayData")))
        return rig.started()

    return make


def judge(rig, idx, **settings):
    return rig.set(SCREEN_SETTINGS[idx], **settings).item(idx)


def summary(text, lead=""):
    return passed(f"Pass. {lead}{text}", text)


def within_specs(text):
    return summary(text, "sensor all meet specs. ")


def captured_modes(rig):
    return [capture.mode for capture in rig.station.controller.diagnostics.captures]


# One region and nine


@pytest.mark.parametrize(
    "settings, record",
    [
        (
            {"Upper": 30290, "Lower": 16384, "Range": 13906},
            within_specs("Screen[0] max:30290 min:16384 range:13906. "),
        ),
        ({}, failed("Fail. Screen 0 out of spec (20000~27000)", "Screen[0] read (16384~30290), fail hi=1 lo=7")),
        (
            {"Upper": 30289, "Lower": 16384},
            failed("Fail. Screen 0 out of spec (16384~30289)", "Screen[0] read (16384~30290), fail hi=1 lo=0"),
        ),
        ({"Upper": 30290, "Lower": 16384, "Range": 13905}, failed("Fail. Screen 0 range 13906 > 13905")),
    ],
)
def test_one_region_holds_the_whole_screen_against_its_limits(rig_on, settings, record):
    assert judge(rig_on(short_circuit(0, 0), open_circuit(x=9)), 28, **settings) == record


@pytest.mark.parametrize("region", range(9))
def test_each_of_nine_regions_has_limits_of_its_own(rig_on, region):
    # With a border of 2, the bands of this screen begin at X 1, 3 and 8, and at Y 2, 4 and 6.
    (x0, x1), (y0, y1) = [(1, 2), (3, 7), (8, 9)][region // 3], [(2, 3), (4, 5), (6, 7)][region % 3]
    rig = rig_on(open_circuit(x0, y0), short_circuit(x1, y1), screens=(Area(1, 2, 9, 6),), keys=())
    limits = f"{SCREEN_SETTINGS[29]}/RegionData[{region + 1}]"
    where = f"Fail. Screen 0 region {region}"
    assert judge(rig, 29, Border=2) == failed(f"{where} value 16384 out of (20000~27000)")
    assert rig.set(limits, Lower=16384).item(29) == failed(f"{where} value 30290 out of (16384~27000)")
    assert rig.set(limits, Upper=30290).item(29) == failed(f"{where} range 13906>4000")
    assert rig.set(limits, Range=13906).item(29) == PASSED


@pytest.mark.parametrize(
    "border, record",
    [
        (-(10**9), failed("Fail. Screen 0 region 4 value 16384 out of (20000~27000)")),
        (0, failed("Fail. Screen 0 region 4 value 16384 out of (20000~27000)")),
        (3, failed("Fail. Screen 0 region 0 value 16384 out of (20000~27000)")),
        (4, failed("Fail. Border too large screen 0")),
    ],
)
def test_the_border_must_leave_a_centre(rig_on, border, record):
    assert judge(rig_on(open_circuit(0, 0)), 29, Border=border) == record


def test_nodes_that_cannot_be_read_fail_one_region_and_are_skipped_by_nine(rig_on):
    rig = rig_on(screens=(Area(0, 2, 10, 7),), keys=())
    assert (rig.item(28), rig.item(29)) == (WRONG_DATA, PASSED)


# Sensor variant. A node in the middle that is off by a quarter lies 16.7 % of the average from the trend of its X
# line, and 19.4 % from that of its Y line.


@pytest.mark.parametrize("signal, in_x, in_y", [(0.75, "NegX", "NegY"), (1.25, "PosX", "PosY")])
@pytest.mark.parametrize("charge_time", ["HalfCT", "FullCT"])
def test_a_node_may_lie_so_far_from_each_trend(rig_on, charge_time, signal, in_x, in_y):
    rig = rig_on(weak(4, 3, signal)).set(SCREEN_SETTINGS[31], ChargeTimeType=charge_time)
    assert judge(rig, 31, **{in_x: 17, in_y: 20}) == summary("Screen[0] pass. ")
    for x_limit, y_limit in (16, 20), (17, 19), (16, 19):
        assert judge(rig, 31, **{in_x: x_limit, in_y: y_limit}) == ONE_DEFECT


@pytest.mark.parametrize(
    "allowed, fail_type, record",
    [
        (1, 7, failed("Fail. Screen 0 defect > 1", "Screen[0] defect nodes 2 > 1")),
        (2, 0, failed("Fail. Screen 0 not allow defect")),
        (2, 7, summary("Screen[0] pass(2 defect). ")),
        (2, 8, failed("Fail. Screen 0 Continuous X defect node at (4,3)", "Continuous X defect node at (4,3)")),
    ],
)
def test_defects_may_be_allowed_by_number_and_placement(rig_on, allowed, fail_type, record):
    rig = rig_on(weak(6, 3), weak(7, 3), x_lines=12, screens=(Area(2, 0, 10, 7),))
    assert judge(rig, 31, AllowDefectNode=allowed, FailType=fail_type) == record


# Delta, self-capacitance and keys


@pytest.mark.parametrize(
    "delta, limit, record",
    [
        (-108, 30, PASSED),  # 30 % of eight times the threshold of 45
        (-109, 30, failed("Fail. Screen 0 delta -109 > 108.0")),
        (112, 31, failed("Fail. Screen 0 delta 112 > 111.6")),
    ],
)
def test_a_delta_may_reach_its_share_of_the_touch_threshold(rig_on, delta, limit, record):
    assert judge(rig_on(jitter(9, 6, delta), delta_noise=0), 32, Limit=limit) == record


def test_every_frame_of_deltas_is_judged(rig_on):
    rig = rig_on()
    frames = iter([[1] * 80, [1] * 80, [500] * 80])
    rig.station.panel.deltas = lambda: next(frames)
    assert judge(rig, 32, FrameNum=3) == failed("Fail. Screen 0 delta 500 > 108.0")
    assert captured_modes(rig) == [DELTAS] * 3


@pytest.mark.parametrize(
    "flaws, array, settings, record",
    [
        ([leak(y=1)], 0, {}, failed("Fail. Selfcap item 0 (max27000 min22500)")),
        ([leak(x=9, self_cap=-2501)], 1, {}, failed("Fail. Selfcap item 1 (max22500 min19999)")),
        ([leak(y=1)], 0, {"Upper": 27000, "Range": 4499}, failed("Fail. Selfcap item 0 (max27000 min22500)")),
        ([leak(y=1)], 0, {"Upper": 27000, "Lower": 22500, "Range": 4500}, PASSED),
        ([leak(y=1)], 0, {"DoCheck": False}, PASSED),
        ([], 4, {"Lower": 1}, failed("Fail. Selfcap item 4 (max0 min0)")),
        ([], 5, {"Upper": -1}, failed("Fail. Selfcap item 5 (max0 min0)")),
        ([], 2, {"DoCheck": True, "Upper": 0}, PASSED),  # The chip does not report it.
    ],
)
def test_each_checked_self_capacitance_array_has_its_limits(rig_on, flaws, array, settings, record):
    rig = rig_on(*flaws, delta_noise=0).set(f"SENSOR_Selfcap/ScreenData/RefDeltaData[{array + 1}]", **settings)
    assert rig.item(33) == record


@pytest.mark.parametrize(
    "settings, good",
    [
        ({"Key_Upper": 23337, "Key_Lower": 16384, "Key_Range": 6953}, True),
        ({"Key_Upper": 23336, "Key_Lower": 16384, "Key_Range": 6953}, False),
        ({"Key_Upper": 23337, "Key_Lower": 16385, "Key_Range": 6953}, False),
        ({"Key_Upper": 23337, "Key_Lower": 16384, "Key_Range": 6952}, False),
        ({"PerformTest": False}, True),
    ],
)
def test_each_selected_key_array_has_its_limits(rig_on, settings, good):
    rig = rig_on(open_circuit(8, 7), keys=(Area(0, 7, 4, 1), Area(6, 7, 3, 1)))
    record = rig.set("SENSOR_KeyArray/KeyArrayData[2]", **settings).item(34)
    assert record == (PASSED if good else failed("Fail. Key 1 out of spec (max23337 min16384)"))


def test_keys_beyond_the_matrix_are_read_from_frames_of_their_own(rig_on):
    rig = rig_on(open_circuit(1, 7))
    rig.station.controller.poke(15, 1, [10, 0])
    rig.agent.prepare_fundamental_data()
    assert rig.item(34) == PASSED  # None of them can be read from the matrix.
    rig.av.bGKeySupported = True
    rig.agent.prepare_fundamental_data()
    assert rig.item(34) == failed("Fail. Key 0 out of spec (max23337 min16384)")


# Micro-defects and slope. A line at 90 % is a step of 10.5 %, and one at 80 % a step of 22.2 %.


@pytest.mark.parametrize(
    "flaw, steps, too_tight",
    [
        (weak(x=5, signal=0.9), "10.5%(CX) 0.0%(CY)", {"X_Center": 10.4}),
        (weak(y=3, signal=0.9), "0.0%(CX) 10.5%(CY)", {"Y_Center": 10.4}),
        (weak(x=0, signal=0.8), "0.0%(CX) 0.0%(CY)", {"X_Border": 22.1}),
        (weak(y=6, signal=0.8), "0.0%(CX) 0.0%(CY)", {"Y_Border": 22.1}),
    ],
)
def test_steps_between_lines_have_four_limits_and_the_largest_inner_ones_are_shown(rig_on, flaw, steps, too_tight):
    rig = rig_on(flaw)
    assert rig.item(35) == summary(f"Screen[0] Max Diff: {steps}. ")
    assert judge(rig, 35, **too_tight) == MICRODEFECT


def test_a_dead_sensor_has_no_steps_and_still_fails(rig_on):
    rig = rig_on(open_circuit())
    assert rig.item(35) == failed("Fail. Screen 0 all nodes 0", "All nodes are 0")
    assert rig.item(30) == PASSED  # It only captures.


@pytest.mark.parametrize("x_size, y_size, good", [(6, 6, True), (5, 6, False), (6, 5, False)])
def test_micro_defects_need_six_lines_each_way(rig_on, x_size, y_size, good):
    rig = rig_on(screens=(Area(0, 0, x_size, y_size),))
    smooth = summary("Screen[0] Max Diff: 0.0%(CX) 0.0%(CY). ")
    assert rig.item(35) == (smooth if good else failed("Fail. Screen 0 too small"))
    assert captured_modes(rig) == [REFERENCES] * good


def test_a_node_may_lie_so_far_below_its_neighbours(rig_on):
    rig = rig_on(weak(4, 3))
    assert (judge(rig, 36, Deviation=26), judge(rig, 36, Deviation=24)) == (PASSED, SLOPE)
    assert rig.set("SENSOR_Slope", SubtractOffset=False).item(36) == PASSED


def test_a_crack_shows_at_the_shorter_charge_time(rig_on):
    rig = rig_on(crack(4, 3))  # 87 % of a sound node at the full one, and 69 % at half of it
    assert (judge(rig, 36, Deviation=20), judge(rig, 36, ChargeTimeType="HalfCT")) == (PASSED, SLOPE)


@pytest.mark.parametrize(
    "idx, attribute",
    [
        *((31, name) for name in ("PosX", "NegX", "PosY", "NegY")),
        *((35, name) for name in ("X_Border", "X_Center", "Y_Border", "Y_Center")),
        (36, "Deviation"),
    ],
)
def test_a_percentage_that_is_not_a_number_is_an_error(rig_on, idx, attribute):
    with pytest.raises(ValueError, match=attribute):
        judge(rig_on(), idx, **{attribute: "nan"})


# What the items have in common


def test_every_selected_screen_is_judged_by_its_own_settings(rig_on):
    rig = rig_on(**TWO_SCREENS)

    def both(entry):
        return f"Screen[0] {entry}. Screen[1] {entry}. "

    assert rig.item(28) == within_specs(both("max:23337 min:23337 range:0"))
    assert rig.item(31) == summary(both("pass"))
    assert rig.item(35) == summary(both("Max Diff: 0.0%(CX) 0.0%(CY)"))

    rig.station.panel.flaws += [open_circuit(x=15), jitter(12, 2)]
    rig.station.panel.delta_noise = 0
    assert {idx: rig.item(idx)[1] for idx in SCREEN_SETTINGS} == {
        28: "Fail. Screen 1 out of spec (20000~27000)",
        29: "Fail. Screen 1 region 3 value 16384 out of (20000~27000)",
        31: "Fail. Screen 1 defect > 0",
        32: "Fail. Screen 1 delta 400 > 108.0",
        35: "Fail. Screen 1 microdefect",
        36: "Fail. Screen 1 slope",
    }
    assert {rig.set(f"{path}[2]", PerformTest=False).item(idx)[0] for idx, path in SCREEN_SETTINGS.items()} == {PASS}


def test_the_undriven_line_of_a_dual_x_screen_is_left_out(rig_on):
    rig = rig_on(dual_x=True)
    assert {rig.item(idx)[0] for idx in SCREEN_SETTINGS} == {PASS}
    rig.station.panel.flaws.append(open_circuit(8, 3))
    assert rig.item(29) == failed("Fail. Screen 0 region 7 value 16384 out of (20000~27000)")


def test_with_no_screen_selected_only_one_region_fails(rig_on):
    rig = rig_on()
    records = {idx: judge(rig, idx, PerformTest=False) for idx in SCREEN_SETTINGS}
    empty = summary("")
    assert records == {
        28: failed("Fail. No screen selected."),
        29: PASSED,
        31: empty,
        32: PASSED,
        35: empty,
        36: PASSED,
    }
    assert captured_modes(rig) == []


TOO_FEW = "valid nodes 0 <= 3, too few for trend line"


@pytest.mark.parametrize(
    "screen, other_texts",
    [
        (Area(0, 0, 0, 0), {29: failed("Fail. Border too large screen 0"), 35: failed("Fail. Screen 0 too small")}),
        (
            Area(20, 0, 10, 7),  # outside the matrix
            {31: failed(f"Fail. {TOO_FEW}", TOO_FEW), 35: failed("Fail. Screen 0 all nodes 0", "All nodes are 0")},
        ),
    ],
)
def test_a_screen_of_which_no_node_was_read_never_passes(rig_on, screen, other_texts):
    rig = rig_on(screens=(screen,))
    assert {idx: rig.item(idx) for idx in SCREEN_SETTINGS} == dict.fromkeys(SCREEN_SETTINGS, WRONG_DATA) | other_texts


def test_a_capture_that_fails_is_not_made_up_for_by_an_earlier_one(rig_on):
    rig = rig_on()
    assert rig.run() == PASS
    rig.station.defects.diagnostics_hang = True
    no_reference = failed(
        "Fail. Cannot get reference screen 0", "Cannot collect reference (screen 0). Check connection."
    )
    assert rig.run() == FAIL
    assert rig.failures() == {
        **dict.fromkeys([28, 29, 31, 35, 36], no_reference),
        30: failed("Fail. Cannot get reference", "Cannot collect reference. Check connection."),
        32: failed("Fail. Cannot get delta screen 0"),
        33: failed("Fail. Cannot get self-cap data", "Cannot collect self-cap data. Check connection."),
        34: failed("Fail. Cannot read key 0"),
    }


@pytest.mark.parametrize("idx", [*SCREEN_SETTINGS, 34])
def test_a_layout_that_was_not_read_is_an_error_that_says_so(rig_on, idx):
    rig = rig_on()
    rig.av.ScreenList, rig.av.KeyArrayList = [], []
    with pytest.raises(IndexError, match="prepare_fundamental_data"):
        rig.item(idx)


# Reference acquisition


def get_reference(rig, custom_ct=-1, force_p2p=False, kind=NodeFrameType.Reference):
    return rig.test.get_reference(kind, "noted", custom_ct, force_p2p, 0)


def watch_captures(rig):
    """A list that gets the working configuration at each capture of references."""
    states, measure = [], rig.station.panel.references

    def references(charge_time):
        states.append(rig.station.controller.working)
        return measure(charge_time)

    rig.station.panel.references = references
    return states


def changes(rig, state):
    """The bytes of `state` that differ from the good configuration, by (type, instance, offset)."""
    good = rig.station.good_configuration
    return {(*key, at): byte for key, data in state.items() for at, byte in enumerate(data) if byte != good[key][at]}


@pytest.fixture
def quiet_rig(rig_on):
    """Two screens, and a profile that switches off all it can for a capture: P2P mutual on the second screen."""
    rig = rig_on(**TWO_SCREENS).set(OPTIONS, DisableSlimSensor=True, DisableNoiseSuppress=True)
    gains = {"AltT100GainWhenP2pMutualIsDisabled": 11, "AltT100DXGainWhenP2pMutualIsDisabled": 171}
    return rig.set(f"{OPTIONS}/ScreenData[2]", DisableP2pMutual=True, **gains)


FUNCTIONS_OFF = {(56, 0, 0): 0, (72, 0, 0): 0}
P2P_OFF = {(100, 1, 42): 0, (100, 1, 28): 11, (100, 1, 29): 171}


@pytest.mark.parametrize("custom_ct, noted, written", [(-1, 40, 40), (-5, 40, 40), (0, 0, 0), (300, 300, 0x2C)])
def test_the_charge_time_is_written_noted_and_left(rig_on, custom_ct, noted, written):
    rig = rig_on()
    rig.station.controller.poke(8, 0, [99])
    states = watch_captures(rig)
    assert get_reference(rig, custom_ct) is True
    assert [state[8, 0][0] for state in [*states, rig.station.controller.working]] == [written, written]
    assert rig.av.DescendantVars["noted"] == noted


@pytest.mark.parametrize("idx", [31, 35, 36])
@pytest.mark.parametrize(
    "kind, one_set, charge_time", [("FullCT", 0, 25), ("HalfCT", 0, 12), ("CustomCT", 0, 33), ("CustomCT", 1, 12)]
)
def test_the_profile_chooses_the_charge_time(rig_on, idx, kind, one_set, charge_time):
    rig = rig_on().set(OPTIONS, UseOneSetOfReference=one_set, ResetBeforeTest=False)
    rig.station.controller.poke(8, 0, [25])
    assert judge(rig.started(), idx, ChargeTimeType=kind, ChargeTimeCustomValue=33)[0] == PASS
    assert rig.station.controller.peek(8)[0] == charge_time
    assert rig.av.DescendantVars == {"QVR_ChargeTime" if kind == "FullCT" else "QVR_ChargeTime_2": charge_time}


@pytest.mark.parametrize("force_p2p, one_set", [(False, False), (True, False), (False, True)])
def test_the_measuring_state_holds_only_during_the_capture(quiet_rig, force_p2p, one_set):
    rig = quiet_rig.set(OPTIONS, UseOneSetOfReference=one_set)
    states = watch_captures(rig)
    assert get_reference(rig, force_p2p=force_p2p)
    p2p_stays = force_p2p or one_set
    assert [changes(rig, state) for state in states] == [FUNCTIONS_OFF if p2p_stays else FUNCTIONS_OFF | P2P_OFF]
    assert changes(rig, rig.station.controller.working) == {}
    screen = rig.av.ScreenList[1]
    assert (screen.screen_Touch_Gain == 11, screen.screen_Touch_DXGain == 171) == (not p2p_stays, not p2p_stays)


def test_the_older_noise_objects_stay_off(rig_on):
    rig = rig_on(chip=Chip(noise_object=62, extra_objects=(ObjectEntry(48, 4),)))
    controller = rig.station.controller
    controller.poke(48, 0, [3])
    assert get_reference(rig.set(OPTIONS, DisableNoiseSuppress=True))
    assert (controller.peek(48)[0], controller.peek(62)[0]) == (0, 0)


def test_a_setting_that_cannot_be_read_is_left_alone(quiet_rig):
    station, states = quiet_rig.station, watch_captures(quiet_rig)
    station.inject(Refused(), when=station.reads(56), times=math.inf)
    assert get_reference(quiet_rig)
    assert changes(quiet_rig, states[0]) == {(72, 0, 0): 0} | P2P_OFF


@pytest.mark.parametrize("disabled", [False, True])
def test_the_chip_is_calibrated_before_a_capture_unless_the_profile_forbids_it(rig_on, disabled):
    rig = rig_on().set(OPTIONS, DisableCalibrate=disabled)
    station = rig.station
    station.exchanges.clear()
    assert get_reference(rig)
    writes = [int.from_bytes(each.request[3:5], "little") for each in filter(station.writes(6), station.exchanges)]
    assert (writes[0] == station.controller.address(6) + 2) != disabled


def test_a_capture_is_tried_five_times_and_the_settings_are_put_back(quiet_rig, clock):
    quiet_rig.station.defects.diagnostics_hang = True
    clock.sleeps.clear()
    assert get_reference(quiet_rig) is False
    assert pauses(clock).count(1.0) == 4
    assert changes(quiet_rig, quiet_rig.station.controller.working) == {}


def test_a_second_attempt_sets_the_measuring_state_again(quiet_rig):
    station, states = quiet_rig.station, watch_captures(quiet_rig)
    collect = quiet_rig.agent.collect_sensor

    def lose_power_once(*_):
        station.power_cycle()
        quiet_rig.agent.collect_sensor = collect
        return False

    quiet_rig.agent.collect_sensor = lose_power_once
    assert get_reference(quiet_rig)
    assert [changes(quiet_rig, state) for state in states] == [FUNCTIONS_OFF | P2P_OFF]


def test_the_settings_are_put_back_when_an_error_passes_through_the_capture(quiet_rig):
    station = quiet_rig.station
    station.inject(Raised(KeyboardInterrupt()), when=station.reads(37))
    with pytest.raises(KeyboardInterrupt):
        get_reference(quiet_rig)
    assert changes(quiet_rig, station.controller.working) == {}


def test_one_set_of_references_is_reused_only_at_its_own_charge_times(rig_on):
    rig = rig_on().set(OPTIONS, UseOneSetOfReference=True)
    for custom_ct, captures in (-1, True), (20, True), (-1, False), (20, False), (21, True):
        rig.station.exchanges.clear()
        kind = NodeFrameType.Reference if custom_ct < 0 else NodeFrameType.Reference2
        assert get_reference(rig, custom_ct, kind=kind)
        assert bool(rig.station.exchanges) == captures
        assert rig.av.DescendantVars["noted"] == (40 if custom_ct < 0 else custom_ct)


# At the full charge time a sound node reads 6953 above the offset and the crack 6053. Item 35 scores a line without the
# nodes at its ends, 5 in a column and 8 in a row: the crack's lines step down by 180 and 112.5, 2.6 % and 1.6 %.
@pytest.mark.parametrize(
    "flaws, steps", [((), "0.0%(CX) 0.0%(CY)"), ((crack(4, 3),), "2.6%(CX) 1.6%(CY)")], ids=["sound", "cracked"]
)
def test_one_set_of_references_is_not_taken_from_a_key_array(rig_on, flaws, steps):
    # The keys are captured into the frames of the full charge time, at the half one that item 31 left on the chip.
    # There the crack reads 69 % of its neighbours; at the full one, 87 %, which a deviation of 20 % allows.
    records = []
    for items in (28, 31, 35, 36), (28, 31, 34, 35, 36):
        rig = rig_on(*flaws).set(OPTIONS, UseOneSetOfReference=True).enable_only(*items)
        rig.set(SCREEN_SETTINGS[35], ChargeTimeType="FullCT").set(SCREEN_SETTINGS[36], Deviation=20)
        rig.run()
        records.append([rig.record(idx) for idx in (34, 35, 36)])
    assert [records[0][0], records[1][0]] == [NOT_APPLICABLE, PASSED]
    assert records[0][1:] == records[1][1:] == [summary(f"Screen[0] Max Diff: {steps}. "), PASSED]


@pytest.mark.parametrize("charge_time", ["FullCT", "HalfCT"])
def test_a_screen_that_reuses_the_frames_of_another_gets_its_own_average(rig_on, charge_time):
    rig = rig_on(weak(14, 3, 0.95), **TWO_SCREENS).set(OPTIONS, UseOneSetOfReference=True)
    rig.set(SCREEN_SETTINGS[31] + "[2]", ChargeTimeType=charge_time)
    assert judge(rig, 31, ChargeTimeType=charge_time) == summary("Screen[0] pass. Screen[1] pass. ")
    assert captured_modes(rig) == [REFERENCES]


def test_one_set_of_references_does_not_outlast_its_panel(rig_on):
    # Loading a configuration would drop the frames too.
    rig = rig_on().set(OPTIONS, UseOneSetOfReference=True).enable_only(28, 29, 31, 35, 36)
    assert rig.run() == PASS
    assert captured_modes(rig) == [REFERENCES] * 2
    rig.station.panel.flaws.append(open_circuit(4, 3))
    assert rig.run() == FAIL
    assert set(rig.failures()) == {28, 29, 31, 35, 36}
