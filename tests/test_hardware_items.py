"""Items 15 to 26: the supply, the two control lines, the controller's own reports, and its address."""

import itertools
import math

import pytest

from rig import FAIL, NA, NOT_APPLICABLE, PASS, PASSED, failed, passed
from sim import BOARD_5055, USB5030, Canned, Changed, Chip, Defects, Lost, Refused, SelfTestFault
from sim.faults import Fault

RESET_DETECTED = passed("Pass", "Reset detected.")
NO_RESET = failed("Fail. No reset detected")
MARK, OTHER_MARK = bytes.fromhex("55AAAA55"), bytes.fromhex("AA5555AA")
SELF_TESTS = range(19, 23)


class Meanwhile(Fault):
    """Something happens just before an exchange, which itself goes well."""

    def __init__(self, event):
        self._event = event

    def on_write(self, station):
        self._event()
        return True


def out_of_limits(*findings):
    return failed("Fail. " + "; ".join(findings), *findings)


def written_to_t38(station):
    return [exchange.request[5:9] for exchange in filter(station.writes(38), station.exchanges)]


def passes_for_a_changed_reply(rig_up, idx, **parts):
    """Every change of one bit, and every inverted byte, in each byte of data that item `idx` reads: those that pass."""
    undisturbed = rig_up(**parts)
    start = len(undisturbed.station.exchanges)
    assert undisturbed.item(idx)[0] == FAIL
    passes = []
    for at, exchange in enumerate(undisturbed.station.exchanges[start:]):
        data = range(len(exchange.reply or b"") - 2)
        for choice, mask in itertools.product(data, [*(1 << bit for bit in range(8)), 0xFF]):
            rig = rig_up(**parts)
            rig.station.inject(Changed(choice, mask), at=at)
            if rig.item(idx)[0] != FAIL:
                passes.append((at, choice, mask))
    return passes


def self_test_records(rig):
    rig.item(19)
    return {idx: rig.record(idx) for idx in SELF_TESTS}


# Voltage and current


@pytest.mark.parametrize(
    "rails, first_entry, record",
    [
        ({"VDDIO": 2970, "3V3": 3630}, {}, PASSED),
        (
            {"VDDIO": 2969, "3V3": 3631},
            {},
            out_of_limits("VDDIO=2969mV out of [2970,3630]", "3V3=3631mV out of [2970,3630]"),
        ),
        ({"USB_IN2": 4850}, {}, out_of_limits("Current=100mA out of [40,60]")),
        ({"VDDIO": 316}, {"Value": 333, "Percent": 5}, out_of_limits("VDDIO=316mV out of [316,349]")),
        ({"VDDIO": 349}, {"Value": 333, "Percent": 5}, PASSED),
        ({"VDDIO": 0}, {"Check": False}, PASSED),
        ({"3V3": 0}, {"Name": "vddio"}, out_of_limits("vddio: no reading", "3V3=0mV out of [2970,3630]")),
    ],
)
def test_each_checked_channel_must_lie_within_its_window(rig_up, rails, first_entry, record):
    assert rig_up(defects=Defects(rails=rails)).set("HW_VoltageCurrent/Data", **first_entry).item(15) == record


@pytest.mark.parametrize("board", [USB5030, BOARD_5055])
def test_a_board_that_cannot_measure_gives_na(rig_up, board):
    reason = "Bridge board without bulk support"
    assert rig_up(board=board).item(15) == (NA, f"NA. {reason}", f"NA\n    {reason}.\n")


# Reset pin


@pytest.mark.parametrize("held, mark", [(b"STO1", MARK), (MARK, OTHER_MARK)])
def test_a_reset_takes_away_a_mark_that_differs_from_the_user_data(rig_up, held, mark):
    rig = rig_up(configuration={(38, 0): bytes(4) + held})
    assert rig.item(16) == RESET_DETECTED
    assert written_to_t38(rig.station) == [mark]


@pytest.mark.parametrize("timeout, window", [(0, 3), (10, 10)])
def test_an_open_reset_line_fails_after_the_window_and_the_user_data_is_put_back(rig_up, clock, timeout, window):
    rig = rig_up(defects=Defects(reset_line_open=True)).set("HW_Reset", Timeout=timeout)
    start = clock.now
    assert rig.item(16) == NO_RESET
    assert window < clock.now - start < window + 1
    assert rig.station.controller.working == rig.station.good_configuration


def test_without_the_bridge_board_the_reset_must_come_from_outside(rig):
    assert rig.set("HW_Reset", UseBridgeBoard=False).item(16) == NO_RESET
    rig.station.inject(Meanwhile(rig.station.power_cycle), at=5, when=rig.station.reads(38))
    assert rig.item(16) == RESET_DETECTED


@pytest.mark.parametrize("fault", [Refused(), Lost()])
def test_a_mark_that_cannot_be_written_fails_at_once(rig, fault):
    station = rig.station
    resets = station.controller.resets
    station.inject(fault, when=lambda exchange: station.writes(38)(exchange) and MARK in exchange.request, times=9)
    assert rig.item(16) == NO_RESET
    assert sum(map(station.reads(38), station.exchanges)) == 1
    assert (station.controller.resets, station.controller.working) == (resets, station.good_configuration)


@pytest.mark.parametrize("whole_reads, written", [(1, [MARK, b"STO1"]), (0, [MARK])])
def test_a_short_read_is_neither_a_reset_nor_user_data(rig_up, whole_reads, written):
    rig = rig_up(defects=Defects(reset_line_open=True))
    rig.station.inject(Canned(b"\0\2\x55\xaa"), at=whole_reads, when=rig.station.reads(38), times=math.inf)
    assert rig.item(16) == NO_RESET
    assert written_to_t38(rig.station) == written


def test_no_changed_reply_passes_an_open_reset_line(rig_up):
    assert passes_for_a_changed_reply(rig_up, 16, defects=Defects(reset_line_open=True)) == []


# CHG line


@pytest.mark.parametrize(
    "parts, record",
    [
        ({}, PASSED),
        ({"defects": Defects(mute=True)}, failed("Fail. INT# open (no message)", "INT# open.")),
        ({"defects": Defects(repeats_message=True)}, failed("Fail. INT# short (stuck)", "INT# short.")),
        (
            {"defects": Defects(chg_stuck_at=1)},
            failed("Fail. INT# open (CHG stuck high)", "CHG# not asserted while messages pending."),
        ),
        (
            {"defects": Defects(chg_stuck_at=0)},
            failed("Fail. INT# short (CHG stuck low)", "CHG# stuck low after messages drained."),
        ),
        ({"defects": Defects(chg_stuck_at=1), "board": USB5030}, PASSED),  # It cannot read the line.
    ],
)
def test_the_chg_line_must_follow_the_messages(rig_up, parts, record):
    assert rig_up(**parts).item(17) == record


@pytest.mark.parametrize("level", [0, 1])
def test_no_changed_reply_passes_a_stuck_chg_line(rig_up, level):
    assert passes_for_a_changed_reply(rig_up, 17, defects=Defects(chg_stuck_at=level)) == []


def post_at_chg_read(rig, number, count):
    """Has the controller queue `count` equal messages just before that reading of the CHG line, counted from 0."""

    def post():
        for _ in range(count):
            rig.station.controller.post(56, b"\1")

    rig.station.inject(Meanwhile(post), at=number, when=lambda exchange: exchange.request[0] == 0x82)


@pytest.mark.parametrize("count, record", [(29, PASSED), (30, failed("Fail. INT# short (stuck)", "INT# short."))])
def test_thirty_equal_messages_in_a_row_are_a_short(rig, count, record):
    post_at_chg_read(rig, 0, count)
    assert rig.item(17) == record


def test_a_message_that_comes_after_the_last_read_is_no_short(rig):
    post_at_chg_read(rig, 2, 1)  # the first after the messages were read
    assert rig.item(17) == PASSED
    assert rig.agent.message[-1].startswith("T056")


# Processor status and self test


@pytest.mark.parametrize(
    "defects, record",
    [
        (Defects(status_errors=0x03), PASSED),  # The reset that the chip reported at its start is over.
        (Defects(status_errors=0x0C), failed("Fail. T6 status: COMSERR,CFGERR", "T6 status byte 0x0C: COMSERR,CFGERR")),
        (
            Defects(status_errors=0x54),
            failed("Fail. T6 status: COMSERR,CAL,OFL", "T6 status byte 0x54: COMSERR,CAL,OFL"),
        ),
        (
            Defects(status_errors=0xB1),
            failed("Fail. T6 status: CAL,SIGERR,RESET", "T6 status byte 0xB1: CAL,SIGERR,RESET"),
        ),
        (Defects(mute=True), failed("Fail. No T6 message")),
    ],
)
def test_the_latest_status_must_be_free_of_errors(rig_up, defects, record):
    rig = rig_up(defects=defects)
    rig.agent.message.append("T006 01 00 00 00 00")  # of the panel before
    assert rig.item(18) == record


@pytest.mark.parametrize("self_test_object", [25, 10])
@pytest.mark.parametrize(
    "faults, failures",
    [
        ([], {}),
        (["POWER"], {19: failed("Fail. Power", "Power fail")}),
        (["PIN"], {20: failed("Fail. Pin Fault seq=12", "Pin Fault fail seq=12")}),
        (["PTC"], {21: failed("Fail. PTC", "PTC fail")}),
        (
            ["SIGNAL_LIMIT", "POWER"],
            {19: failed("Fail. Power", "Power fail"), 22: failed("Fail. Signal limit", "Signal limit fail")},
        ),
    ],
)
def test_each_finding_of_the_self_test_fails_its_own_item(rig_up, self_test_object, faults, failures):
    defects = Defects(self_test_faults=tuple(SelfTestFault[name] for name in faults), faulty_pin=12)
    rig = rig_up(chip=Chip(self_test_object=self_test_object), defects=defects)
    if (self_test_object, faults) == (10, ["PTC"]):
        failures = {}  # T10 has no known code for it.
    assert self_test_records(rig) == dict.fromkeys(SELF_TESTS, PASSED) | failures
    assert rig.av.QVR_PinFault == (faults == ["PIN"])


@pytest.mark.parametrize(
    "self_test_object, lines, record",
    [
        (25, ["T025 05 11 07", "T025 05 12 02"], failed("Fail. Pin Fault seq=7", "Pin Fault fail seq=7")),
        (25, ["T025 05 12"], failed("Fail. Pin Fault", "Pin Fault fail")),
        (10, ["T010 05 32 08"], failed("Fail. Pin Fault", "Pin Fault fail")),
        (25, ["T025", "T025 11", "T025 05 32 08 03"], PASSED),
        (10, ["T010", "T010 05", "T010 05 32", "T010 05 11 08"], PASSED),
    ],
)
def test_the_oldest_pin_fault_is_shown_and_short_or_foreign_codes_are_ignored(rig_up, self_test_object, lines, record):
    rig = rig_up(chip=Chip(self_test_object=self_test_object))
    rig.agent.message = list(lines)
    assert self_test_records(rig) == {19: PASSED, 20: record, 21: PASSED, 22: PASSED}


def test_a_silent_self_test_fails_the_enabled_items(rig_up):
    rig = rig_up(defects=Defects(self_test_hangs=True)).enable_only(20, 22)
    silent = failed("Fail. No self-test response", "No self-test message from chip.")
    assert self_test_records(rig) == {19: NOT_APPLICABLE, 20: silent, 21: NOT_APPLICABLE, 22: silent}
    assert not rig.av.QVR_PinFault


def test_the_self_test_of_the_panel_before_does_not_pass_for_this_one(rig):
    assert rig.enable_only(19).run() == PASS
    rig.station.defects.self_test_hangs = True
    rig.station.inject(Refused(), when=rig.station.reads(25), times=math.inf)
    assert rig.run() == FAIL
    assert rig.failures() == {19: failed("Fail. No self-test response", "No self-test message from chip.")}


# Bus address


@pytest.mark.parametrize(
    "parts, address, record",
    [
        ({}, 0x4A, passed("Pass. Slave addr: 0x4A", "Slave addr 0x4A")),
        ({"chip": Chip(address=0x4B)}, 0x4B, failed("Fail. Addr 0x4B != 0x4A")),
        ({"board": BOARD_5055}, 0, failed("Fail. Addr 0x00 != 0x4A")),
    ],
)
def test_the_address_of_the_connection_is_compared_and_put_on_record(rig_up, parts, address, record):
    rig = rig_up(**parts)
    rig.av.QVR_SlaveAddress = 0x11
    assert (rig.item(26), rig.av.QVR_SlaveAddress) == (record, address)


def test_a_chip_that_is_gone_has_no_address(rig):
    rig.station.controller.power_off()
    assert rig.item(26) == failed("Fail. Chip not responding", "Chip not responding on I2C. Check connection.")
    assert rig.av.QVR_SlaveAddress == 0x4A
