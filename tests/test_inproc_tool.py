import math
import struct
from pathlib import Path
from unittest.mock import Mock, call

import pytest
from hypothesis import given
from hypothesis import strategies as st
from model.kesto_model import chip_catalog, flash_loader
from model.kesto_model.device_facts import AllVariables
from model.kesto_model.inproc_tool import InprocTool
from model.kesto_model.object_link import MxtBridge

from sim import BOARD_5055, D21, FIRMWARE, NO_BRIDGE, USB5030, Area, Canned, Chip, Garbled, Lost, Panel
from sim import Raised, Refused, Short, Unplugged, checksum, firmware_file, usb, xcfg_file
from support import pauses

NO_DEVICE = "Cannot find alive device"
NO_BULK = "Bulk data feature isn't supported by bridge."
PID = "PID: 0x1234"
START, STOP = "Start message report", "Stop message report"
PROBE = bytes([0x51, 2, 1, 0, 0])  # The check of an open connection.
TWO_SCREENS = Area(0, 0, 4, 7), Area(4, 1, 6, 5)


@pytest.fixture
def tool(tmp_path, monkeypatch, clock):
    """A new tool, in an empty current directory."""
    monkeypatch.chdir(tmp_path)
    return InprocTool(all_vars=AllVariables(), work_dir=str(tmp_path))


@pytest.fixture
def run(tool):
    """Executes the words of a text."""
    return lambda words, **options: tool.execute(words.split(), **options)


@pytest.fixture
def ready(station, tool):
    """The station, once the tool has connected to it, with no message waiting and no exchange on record."""
    assert tool._ensure_connected()
    station.controller.messages.clear()
    station.exchanges.clear()
    return station


def requests(station):
    """What was sent, without the checks of the connection."""
    return [exchange.request for exchange in station.exchanges if exchange.request != PROBE]


def is_bulk(exchange):
    return exchange.report_id == 0x61


def files():
    return sorted(path.name for path in Path().iterdir())


# The engine.

# Every word that needs the controller, with the words that it takes, and its lines when there is no device.
DEVICE_WORDS = {
    **dict.fromkeys(["-i", "-ot", "-reset"], [NO_DEVICE]),
    **dict.fromkeys(["-wx a", "-wxv a", "-wxk a", "-wraw a"], ["File Error"]),
    "-adc_get": [NO_BULK],
    **dict.fromkeys(["-activearea", "-pid", "-uid", "-calib", "-backup", "-togglereset", "-get_gpios", "-c"], []),
    **dict.fromkeys(["-regr=T7[0] 1", "-regr 0 1", "-regw=T7[0] 1", "-regw 0 1", "-mt*", "-nt*"], []),
    **dict.fromkeys(["-power 1 0 0 0", "-ctrl_power 7 1", "-5055_on", "-5055_off", "-setio 1 2 3"], []),
    **dict.fromkeys(["-set_gpios 1 2", "-refsc a", "-deltasc a", "-refs a", "-deltas a", "-refgkey a"], []),
    **dict.fromkeys(["-deltagkey a", "-rx a", "-rraw a", "-thqa=a", "-tr a", "-snw=1", "-snr"], []),
}


def test_a_new_tool_shares_the_record_and_opens_nothing(station):
    av = AllVariables()
    tool = InprocTool(av, "work")
    assert tool.av is av and isinstance(tool.bridge, MxtBridge)
    assert (tool.work_dir, tool.out, tool._inst, tool._pid_to_write, station.exchanges) == ("work", [], 0, None, [])


@pytest.mark.parametrize(
    "words",
    [
        "",
        "-port port-01 -KOLV -AddrSwap -KOLV -i2cblack 4a 4B -binaryfile -inst=1 -pid=0x12",
        "i -ii -resetx -refs2 a -pid=12 -inst -cc -wxvk -thqa -snw -snr=1",
        "-port -i -port",
        "-regr=8[0] 1 -regr=T8 1 -regw=T8[] 1 -regw=xT8[0] 1",
    ],
)
def test_skipped_and_malformed_words_emit_nothing_and_open_nothing(station, tool, run, words):
    assert (run(words), tool.bridge.is_open(), station.exchanges) == ([], False, [])


@pytest.mark.parametrize("words, lines", DEVICE_WORDS.items())
def test_a_word_connects_first_and_without_a_device_gives_only_its_failure(plug, tool, run, words, lines):
    assert (run(words), files()) == (lines, [])
    assert (tool.av.QVR_OpenDevice, tool.av.QVR_isDetectChip) == ("", False)
    plug()
    run(words.upper())
    assert (tool.av.QVR_OpenDevice, tool.av.QVR_isDetectChip) == ("vid_03eb&pid_6123 D21 Bridge", True)


@pytest.mark.parametrize(
    "word, taken",
    [
        *[(word, 0) for word in "-kolv -addrswap -binaryfile -i2cblack -inst=1 -i -ot -activearea -uid".split()],
        *[(word, 0) for word in "-regw=T7[0] -reset -calib -backup -togglereset -adc_get -5055_on -5055_off".split()],
        *[(word, 0) for word in "-lp -pid -get_gpios -mt -nt* -c -pid=0x1 -thqa= -snw=".split()],
        *[(word, 1) for word in "-port -regr=T7[0] -regw -refsc -deltascx -refs -deltas=2 -refgkey -deltagkey".split()],
        *[(word, 1) for word in "-f -fbridge -wx -wxv -wxk -wraw -rx -rraw -tr".split()],
        *[("-regr", 2), ("-ctrl_power", 2), ("-set_gpios", 2), ("-setio", 3), ("-power", 4)],
    ],
)
def test_a_word_takes_its_following_words_whatever_they_look_like(station, tool, monkeypatch, word, taken):
    monkeypatch.setattr(station.controller, "power_off", lambda: None)  # "-snr" must answer after a power word too.
    assert tool.execute([word] + ["-snr"] * 5).count("Serial number: ") == 5 - taken


def test_a_hexadecimal_run_ends_at_the_first_other_word(ready, run):
    assert run("-i2cblack 24 0x4A 1234 -pid -i2cblack 0x -pid -regw 0x126 1 0XfF 4g 3 -pid") == [PID, PID, "WOK", PID]
    assert ready.controller.peek(7) == bytes([1, 255, 50, 0])


def test_each_call_returns_a_list_of_its_own(station, tool):
    first = tool.execute(argv=("-pid", "-snw=1"), timeout=3)
    assert first is tool.out
    assert (tool.execute([]), first) == ([], [PID, "WOK"])


def test_an_error_ends_the_call_and_leaves_the_lines_before_it(station, tool, run):
    error = OSError("gone")
    station.inject(Raised(error), when=station.reads(7))
    with pytest.raises(OSError) as raised:
        run("-pid -regr=T7[0] 1 -pid")
    assert raised.value is error and tool.out == [PID]


@pytest.mark.parametrize(
    "words, lines",
    [
        ([7, "-pid"], []),
        (["-pid", None, "-pid"], [PID]),
        (["-pid", "-regr=T38[0]", b"2", "-pid"], [PID]),
        (["-pid", "-power", "1", 0, "-pid"], [PID]),
        (["-pid", "-i2cblack", "4a", 0x4B, "-pid"], [PID]),
        (["-pid", "-pid", "-setio", "1", "2", "3", ["-pid"]], [PID, PID, "setio done"]),
    ],
)
def test_an_item_that_is_no_text_ends_the_call_where_it_stands(station, tool, words, lines):
    tool.execute(["-snr"])
    with pytest.raises(TypeError):
        tool.execute(words)
    assert tool.out == lines


def test_the_connection_is_kept_and_opened_anew_when_its_check_fails(ready, tool, run):
    tool.av.QVR_OpenDevice, tool.av.QVR_isDetectChip = "kept", False
    assert run("-uid -uid") == [] and [exchange.request for exchange in ready.exchanges] == [PROBE] * 2
    assert (tool.av.QVR_OpenDevice, tool.av.QVR_isDetectChip) == ("kept", False)
    ready.unplug()
    ready.plug_in()
    assert run("-pid") == [PID]
    assert (tool.av.QVR_OpenDevice, tool.av.QVR_isDetectChip) == ("vid_03eb&pid_6123 D21 Bridge", True)


@pytest.mark.parametrize("port, pid", [("PORT-02", "PID: 0x0000"), ("", PID), (None, PID)])
def test_the_record_chooses_the_device_and_the_port_word_does_not(station, plug, tool, run, port, pid):
    plug(blank=True)
    tool.av.QVR_UsbPort = port
    assert run("-port port-02 -pid") == [pid]


def test_the_host_may_replace_the_fields_of_the_tool_during_any_exchange(station, tool, run):
    def replace_fields(_):
        tool.av, tool.out, tool.bridge = AllVariables(), [], MxtBridge()

    Path("a").write_bytes(xcfg_file(station.good_configuration))
    for words in DEVICE_WORDS:
        for at in range(3):
            station.heal()
            station.power_cycle()
            assert tool._reconnect()
            station.exchanges.clear()
            station.inject(Lost(), when=lambda each: len(station.exchanges) == at + 1 and replace_fields(each))
            assert run(words) is tool.out


STEMS = [words.split()[0] for words in DEVICE_WORDS] + "-lp -f -fbridge -inst= -regr= -regw= -pid=0x -mt -nt6".split()
# No large number is valid here: as a count or a time it would only be obeyed, at length.
VALUES = ["", "0", "1", "-1", "a5", "0xE0", "1FF", "=", "=2", "=.", "[console]", "\0", "\udcff", "ü", "9" * 30]
VALUES += ["T6[0]", "T7[7fffffffffffffff]", "T7[" + "f" * 17 + "]", "T" + "9" * 30 + "[0]", str(-(2**63))]
WORDS = st.sampled_from(STEMS + VALUES) | st.builds(str.__add__, st.sampled_from(STEMS), st.sampled_from(VALUES))
ANY_FAULT = st.sampled_from([Refused(), Lost(), Short(), Short(2), Short(3), Garbled(2), Unplugged()])


@given(words=st.lists(WORDS, max_size=12), fault=ANY_FAULT, at=st.integers(0, 60))
def test_no_word_list_crashes_the_process(plug, tool, words, fault, at):
    usb.unplug_all()
    plug().inject(fault, at)
    try:
        assert all(isinstance(line, str) for line in tool.execute(words, timeout=1))
    except (ValueError, OverflowError, OSError):
        pass


# Listing and identification.

INTERFACES = {
    "chip": (0x2118, None, 0xFF00, 64),
    "board": (0x6123, "Bridge", 0xFF01, 64),
    "old_board": (0x2119, "Bridge", 0xFF00, 64),
    "loader": (0x211D, None, 0x0001, 0),
    "named_loader": (0x6123, "A BootLoader", 0xFF00, 64),
    "plain_chip": (0x2118, None, 0x000D, 64),
    "plain_board": (0x6123, None, 0xFEFF, 64),
    "mute": (0x6123, None, 0xFF00, 0),
    "digitizer": (0x2118, None, 0x000D, 0),
}


@pytest.mark.parametrize(
    "present, listed",
    [
        ("", ""),
        ("chip old_board plain_board board mute named_loader loader", "named_loader loader old_board board chip"),
        ("plain_chip mute named_loader plain_board", "named_loader plain_board plain_chip"),
        ("digitizer loader", "loader"),
        ("digitizer mute", "digitizer mute"),
    ],
)
def test_the_listing_puts_bootloaders_first_and_boards_next(tool, run, present, listed):
    keys = "path", "pid", "product", "usage_page", "out_len"
    entries = [dict(zip(keys, (name, *INTERFACES[name]))) for name in present.split()]
    tool.bridge.hid = Mock(**{"enumerate.return_value": entries})
    assert run("-lp") == listed.split()
    assert tool.bridge.hid.mock_calls == [call.enumerate(vid=0x03EB)]


@pytest.mark.parametrize("board, address", [(D21, "4b"), (NO_BRIDGE, "4a")])
def test_the_identity_has_eight_lines(plug, run, board, address):
    plug(board=board, chip=Chip(family=0xA4, variant=0x0B, firmware=0x01AB, address=0x4B), panel=Panel(24, 14))
    assert run("-i") == [
        f"Selected slave Addr: {address}",
        "Protocol: OBP",
        "Found SIM A4-0B device",
        "Family ID: 0xA4",
        "Variant ID: 0x0B",
        "Combined Version: 0x01AB0000",
        "Matrix Size X: 24",
        "Matrix Size Y: 14",
    ]


@pytest.mark.parametrize("faults", [0, 1])
def test_the_identity_is_read_anew_over_a_new_connection_if_need_be(ready, run, faults):
    ready.controller.bootloader.firmware = 0x3001
    ready.power_cycle()
    ready.inject(Lost(), at=1, times=faults)
    assert run("-i")[5] == "Combined Version: 0x30010000"


@pytest.mark.parametrize("word, at, detected", [("-i", 0, False), ("-i", 1, False), ("-ot", 0, True)])
def test_only_the_identity_word_marks_a_lost_chip(ready, tool, run, word, at, detected):
    ready.inject(Unplugged(), at)
    assert (run(word), tool.av.QVR_isDetectChip) == ([NO_DEVICE], detected)


def test_a_failing_catalogue_gives_no_part_of_the_identity(station, tool, run, monkeypatch):
    monkeypatch.setattr(chip_catalog.ChipCatalog, "get_chip_name", Mock(side_effect=KeyError))
    with pytest.raises(KeyError):
        run("-i")
    assert tool.out == []


def test_the_object_table_is_printed_in_columns(plug, run):
    plug(chip=Chip(lacks=(44, 5, 38, 7, 8, 15, 25, 56, 72)), panel=Panel(screens=TWO_SCREENS))
    assert run("-ot") == [
        "Type Address Size Instances ReportIDs/Instances ReportID_range",
        "  37  0x001C   130     1     0     0 -    0",
        "   6  0x009E     6     1     1     1 -    1",
        " 100  0x00A4    60     2    12     2 -   25",
    ]


def test_the_product_id_needs_two_bytes_of_user_data(station, plug, run):
    station.controller.poke(38, 0, [0xCD, 0x0A])
    station.inject(Short(), when=station.reads(38))
    assert run("-pid -pid") == ["PID: 0x0ACD"]
    station.unplug()
    plug(chip=Chip(lacks=(38,)))
    assert run("-pid") == []


# The active area.


def test_each_screen_and_then_each_key_array_has_a_line(plug, run):
    station = plug(panel=Panel(screens=TWO_SCREENS))
    station.controller.poke(100, 0, [0x81, 0x05, *range(2, 60)], instance=1)
    station.controller.poke(100, 1, [0x02])
    station.controller.poke(15, 0, [0x02, *range(1, 11)])
    assert run("-activearea") == [
        "T100 Inst=0 Enabled=1 Start_X=0 Start_Y=0 Size_X=4 Size_Y=7 Touch_Gain=20 Touch_Thr=45 XRange=4095"
        " YRange=4095 INVERTX=Yes INVERTY=No SWITCHXY=No P2PMUTUALEN=Yes SLIDEREN=No ULTRAWIDEEN=No",
        "T100 Inst=1 Enabled=0 Start_X=8 Start_Y=19 Size_X=9 Size_Y=20 Touch_Gain=28 Touch_Thr=30 XRange=3597"
        " YRange=6424 INVERTX=No INVERTY=Yes SWITCHXY=Yes P2PMUTUALEN=No SLIDEREN=No ULTRAWIDEEN=No",
        "T15 Inst=0 Enabled=1 Key_X=1 Key_Y=2 Key_XSize=3 Key_YSize=4 Key_Gain=6 Key_Thr=7",
    ]


@pytest.mark.parametrize(
    "type_, count, text",
    [
        *[(100, 30, None), (100, 31, "Touch_Thr=45"), (100, 42, "P2PMUTUALEN=No"), (100, 43, "P2PMUTUALEN=Yes")],
        *[(15, 7, None), (15, 8, "Key_Thr=45")],
    ],
)
def test_an_area_has_a_line_only_when_enough_of_it_was_read(station, run, type_, count, text):
    station.inject(Short(2 + count), when=station.reads(type_), times=2)
    lines = {line.split()[0]: line for line in run("-activearea")}
    assert set(lines) == {"T100", "T15"} - (set() if text else {f"T{type_}"})
    assert text is None or text in lines[f"T{type_}"]


def test_a_chip_without_t100_reports_only_its_keys(plug, run):
    plug(chip=Chip(touch_object=9))
    assert run("-activearea") == ["T15 Inst=0 Enabled=1 Key_X=0 Key_Y=7 Key_XSize=4 Key_YSize=1 Key_Gain=20 Key_Thr=45"]


# Registers. The station's T38 starts at 0xE6 with 34 12 "KESTO1", and its T7 at 0x126 with 20 0a 32 00.


@pytest.mark.parametrize(
    "words, lines",
    [
        ("-regr=T38[0]", ["Read Register T38[0]: 34"]),
        ("-regr=T38[2] 10", ["Read Register T38[2]: 4b 45 53 54 4f 31" + " 00" * 10]),
        ("-REGR=t38[3f]x 0X3", ["Read Register T38[63]: 00 20 0a"]),
        ("-regr=T38[0] -pid", ["Read Register T38[0]: "]),
        ("-regr=T999[0] 1 -inst=1 -regr=T7[0] 1 -inst=-1 -regw=T7[0] 1 -regw=T999[0] 1", []),
        ("-regr", ["Read Register 0x0: a6"]),
        ("-regr 230 10", ["Read Register 0xE6: 34 12 4b 45 53 54 4f 31 00 00"]),
        ("-regr 0x10126 0x2", ["Read Register 0x10126: 20 0a"]),
        ("-regr e6 a", ["Read Register 0x0: "]),
        (
            "-regw=T38[1A] aB 0x1 -regr 256 2",
            ["WriteReg(0x100) returned WOK for T38[26]", "Read Register 0x100: ab 01"],
        ),
        ("-regw=T38[0] -pid", ["WriteReg(0xE6) returned WOK for T38[0]", PID]),
        ("-regw 230 10 0020 -pid", ["WOK", "PID: 0x2010"]),
        ("-regw", ["WOK"]),
    ],
)
def test_registers_are_read_and_written_by_object_and_by_address(station, run, words, lines):
    assert run(words) == lines


def test_a_failed_read_gives_no_line_and_a_failed_write_says_so(station, run):
    for access in station.reads, station.writes:
        station.inject(Refused(), when=access(7), times=math.inf)
    lines = run("-regr=T7[1] 1 -regr 0x126 1 -regw=T7[1] 5 -regw 0x126 5")
    assert lines == ["WriteReg(0x127) returned WFAIL for T7[1]", "WFAIL"]


@pytest.mark.parametrize("words", ["-regw=T7[0] 01 1FF", "-regw 0x126 01 100", "-regw=T7[0] 01 1" + "0" * 16])
def test_a_value_that_is_no_byte_is_an_error_and_nothing_is_written(ready, run, words):
    with pytest.raises(ValueError):
        run(words)
    assert requests(ready) == []


def test_the_instance_selector_holds_for_one_object_word(plug, run):
    station = plug(panel=Panel(screens=TWO_SCREENS))
    first, second = "Read Register T100[9]: 04", "Read Register T100[9]: 06"
    assert run("-inst=1 -regr=T100[9] 1 -regr=T100[9] 1 -inst=1") == [second, first]
    assert run("-regr=T100[9] 1 -inst=1 -regr=bad 1 -regr=T100[9] 1") == [first, first]
    assert run("-inst=1 -pid -regr 0 1 -regw 0 -regw=T100[2a] 05 -regr=T100[9] 1")[-1] == first
    assert [station.controller.peek(100, instance)[42] for instance in (0, 1)] == [1, 5]


@pytest.mark.parametrize(
    "text, number",
    [("10", 10), ("0x10", 16), (" 0X1f\t", 31), ("+3", 3), ("-3", -3), ("abc", 0), ("", 0), ("0x", 0), ("1=2", 0)],
)
def test_a_number_is_decimal_unless_it_begins_with_0x(tool, text, number):
    tool.execute(["-inst=7", f"-inst={text}"])
    assert tool._inst == number


@pytest.mark.parametrize("number", ["18446744073709551616", "-18446744073709551617", "0x10000000000000000", "9" * 40])
def test_a_number_beyond_64_bits_acts_as_the_large_number_that_it_is(plug, run, number):
    plug(panel=Panel(screens=TWO_SCREENS))
    assert run(f"-inst={number} -regr=T100[9] 1 -inst={number} -regw=T100[9] 1") == []
    assert run(f"-power {number} 0 0 0") == ["Power: On"]


# Control of the chip and the board. The station's T6 starts at 0xE0.


@pytest.mark.parametrize(
    "word, offset, value, line",
    [
        ("-calib", 2, 1, "Calibrated"),
        *[(word, 1, 0x55, "Backup done") for word in ("-backup", "-backupnow")],
        *[(f"-BACKUP={text}", 1, code, "Backup done") for text, code in [("0X1F", 31), ("68", 68), ("zz", 0), ("", 0)]],
    ],
)
def test_a_command_is_reported_only_when_the_controller_acknowledged_it(ready, run, word, offset, value, line):
    assert (run(word), requests(ready)) == ([line], [bytes([0x51, 3, 0, 0xE0 + offset, 0, value])])
    ready.inject(Lost(), when=ready.writes(6))
    assert run(word) == []


def test_a_reset_is_done_when_the_controller_answers_again(ready, run, clock):
    ready.inject(Short(), when=ready.writes(6))
    assert (run("-RESET"), pauses(clock)) == (["reset successfully"], [1.0])
    assert requests(ready) == [bytes([0x51, 3, 0, 0xE0, 0, 1]), bytes([0x51, 2, 7, 0, 0])]


@pytest.mark.parametrize(
    "startup_time, line, seconds",
    [(2.5, "reset successfully", 3), (9.5, "reset successfully", 10), (11, NO_DEVICE, 10)],
)
def test_a_reset_waits_up_to_ten_seconds_for_its_own_controller(
    station, plug, tool, run, clock, startup_time, line, seconds
):
    tool.av.QVR_UsbPort = plug(chip=Chip(startup_time=startup_time)).port
    clock.now += startup_time
    assert tool._ensure_connected()
    tool.av.QVR_OpenDevice = "kept"
    assert (run("-reset"), pauses(clock), tool.av.QVR_OpenDevice) == ([line], [1.0] * seconds, "kept")


@pytest.mark.parametrize(
    "words, sent, answered, unanswered",
    [
        ("-power 0x02 10 300 -1", ["0b 01 0a 2c ff"], ["Power: On"], ["SetPowers() failed"]),
        ("-power", ["0b 00 00 00 00"], ["Power: Off"], ["SetPowers() failed"]),
        ("-ctrl_power 0 2", ["0c 00 02"], ["Power: On"], ["SetPowers() failed"]),
        ("-ctrl_power 5", ["0c 05 00"], ["Power: Off"], ["SetPowers() failed"]),
        # The board hears only the low byte of the state, and the reply says what it heard.
        ("-ctrl_power 1 1", ["0c 01 01"], ["Power: On"], ["SetPowers() failed"]),
        ("-ctrl_power 1 0", ["0c 01 00"], ["Power: Off"], ["SetPowers() failed"]),
        ("-ctrl_power 1 256", ["0c 01 00"], ["Power: Off"], ["SetPowers() failed"]),
        ("-ctrl_power 1 -99999999999999999999", ["0c 01 00"], ["Power: Off"], ["SetPowers() failed"]),
        ("-ctrl_power 1 18446744073709551616", ["0c 01 ff"], ["Power: On"], ["SetPowers() failed"]),
        ("-5055_ON", ["0c 07 01"], ["Power: On"], ["Power: On"]),
        ("-5055_OFF", ["0c 07 00"], ["Power: Off"], ["Power: Off"]),
        ("-togglereset", ["88 10 00", "88 10 10"], ["Toggle reset done"], ["Toggle reset done"]),
        ("-get_gpios", ["84"], ["GPIO readout is 0xFFFF01"], []),
        ("-setio 1 2 3", [], ["setio done"], ["setio done"]),
        ("-set_gpios 1 2", [], ["set_gpios done"], ["set_gpios done"]),
    ],
)
def test_a_board_word_sends_its_command_and_reports(ready, run, words, sent, answered, unanswered):
    assert (run(words), [request.hex(" ") for request in requests(ready)]) == (answered, sent)
    ready.inject(Lost(), when=is_bulk, times=math.inf)
    assert run(words) == unanswered


@pytest.mark.parametrize(
    "board, off, on",
    [
        (D21, "-power 0 0 0 0", "-power 1 0 0 0"),
        (D21, "-ctrl_power 7 0", "-ctrl_power 7 1"),
        (BOARD_5055, "-5055_off", "-5055_on"),
    ],
)
def test_a_controller_that_was_switched_off_can_be_switched_on_again(plug, tool, run, board, off, on):
    neighbour, station = plug(), plug(board=board)
    tool.av.QVR_UsbPort = station.port
    assert run(f"{off} -pid {off}") == ["Power: Off"] * 2
    assert (run(on), tool.bridge.is_open(), run("-pid")) == (["Power: On"], False, [PID])
    station.unplug()
    assert (run(off), neighbour.exchanges) == ([], [])


def test_a_board_opened_for_a_power_word_is_closed_after_an_error(station, tool, run):
    station.controller.power_off()
    station.inject(Raised(OSError()), when=is_bulk)
    with pytest.raises(OSError):
        run("-power 1")
    assert not tool.bridge.is_open()


def test_the_adc_report_has_eighteen_lines(station, tool, run):
    station.defects.rails = {"ADC1": 0xAB}
    assert run("-adc_get") == [
        "Open device: vid_03eb&pid_6123 D21 Bridge",
        "Bulk command support Level=0x0002 GPIO=0x013F",
        *["0 ADC0 = 0x0000 0 mV", "1 ADC1 = 0x00AB 171 mV"],
        *[f"{i} ADC{i} = 0x0000 0 mV" for i in range(2, 6)],
        *[f"{i} {name} = 0x0CE4 3300 mV" for i, name in enumerate(["SDA", "SCL", "CHG", "RST", "VDDIO", "3V3"], 6)],
        *["12 5V = 0x1388 5000 mV", "13 USB_IN = 0x13BA 5050 mV", "14 USB_IN2 = 0x1356 4950 mV"],
        "15 Current = 0x0064 50 mA",
    ]
    assert tool.av.QVR_BulkSupport == 2
    for usb_in, current in (4957, "0x0007 3"), (4900, "0x0000 0"):
        station.defects.rails = {"USB_IN": usb_in}
        assert run("-adc_get")[-1] == f"15 Current = {current} mA"


@pytest.mark.parametrize("board, level, gpio", [(USB5030, 0, "0000"), (BOARD_5055, 1, "0000"), (D21, 2, "013F")])
def test_without_adc_readings_only_the_level_is_reported(plug, tool, run, board, level, gpio):
    plug(board=board).inject(Short(), at=1, when=is_bulk)
    tool.av.QVR_BulkSupport = 9
    assert run("-adc_get") == [NO_BULK, f"Bulk command support Level=0x000{level} GPIO=0x{gpio}"]
    assert tool.av.QVR_BulkSupport == level


# Captures.


def record(header, values):
    return bytes(header) + struct.pack(f"<{len(values)}{'h' if header[3] else 'H'}", *values)


@pytest.mark.parametrize(
    "word, mode, header, frames",
    [
        ("-refs", 0x11, (16, 10, 8, 0), 1),
        ("-deltas=3", 0x10, (23, 10, 8, 1), 3),
        ("-REFGKEY=0x4", 0x18, (16, 4, 1, 0), 4),
        ("-deltagkey=2", 0x17, (23, 4, 1, 1), 2),
        *[(f"-refs={count}", 0x11, (16, 10, 8, 0), 1) for count in ("0", "-2", "", "x")],
    ],
)
def test_a_capture_file_has_a_record_for_each_measurement(station, tool, word, mode, header, frames):
    path = Path("Prüf 面板.BIN")
    path.write_bytes(bytes(9999))
    assert tool.execute([word, str(path)]) == []
    captures = station.controller.diagnostics.captures
    assert [capture.mode for capture in captures] == [mode] * frames
    assert path.read_bytes() == b"".join(record(header, capture.values) for capture in captures)


@pytest.mark.parametrize("size, header", [((0, 0), (16, 1, 1, 0)), ((9, 10), (16, 9, 10, 0))])
def test_a_key_frame_is_cut_or_padded_to_the_configured_size(station, run, size, header):
    station.controller.poke(15, 3, size)
    run("-refgkey keys")
    values = station.controller.diagnostics.captures[0].values + [0] * 90
    assert Path("keys").read_bytes() == record(header, values[: header[1] * header[2]])


@pytest.mark.parametrize("words", ["-refs", "-deltas [console]"])
def test_a_capture_without_a_file_only_connects(station, tool, run, words):
    assert (run(words), files(), tool.bridge.is_open(), station.controller.diagnostics.captures) == ([], [], True, [])


@pytest.mark.parametrize(
    "word, type_, at, fault",
    [("-refs=3", 37, 7, Lost()), ("-deltagkey=3", 37, 7, Short()), ("-refgkey=2", 15, 1, Short(2 + 4))],
)
def test_a_frame_that_fails_leaves_the_file_as_it_was(station, run, word, type_, at, fault):
    Path("frames").write_text("old")
    station.inject(fault, at, when=station.reads(type_))  # In the second frame.
    assert (run(f"{word} frames"), Path("frames").read_text()) == ([], "old")


@pytest.mark.parametrize(
    "word, parts",
    [("-refs", {"panel": Panel(91, 91)}), ("-refgkey", {"chip": Chip(lacks=(15,))})],
    ids=["more than 128 pages", "no key array"],
)
def test_a_frame_that_cannot_be_had_whole_gives_no_file(plug, tool, run, word, parts):
    plug(**parts)
    assert (run(f"{word} frames"), files(), tool.bridge.is_open()) == ([], [], True)


def test_a_capture_file_that_cannot_be_written_is_an_error(station, run):
    with pytest.raises(FileNotFoundError):
        run("-refs absent/frames")


@pytest.mark.parametrize("word, title, mode", [("-deltasc", "Deltas", 0xF7), ("-REFSC=2", "References", 0xF8)])
def test_the_self_capacitance_report_has_the_y_lines_first(plug, run, word, title, mode):
    station = plug(panel=Panel(2, 3))
    station.panel.self_cap_deltas = station.panel.self_cap_references = lambda: [10, -1, -32768, 1, 2]
    assert run(f"{word} report") == [f"Self-Cap Touch {title}", "Y0,Y1,Y2", "10,-1,-32768", "X0,X1", "1,2"]
    assert ([capture.mode for capture in station.controller.diagnostics.captures], files()) == ([mode], [])
    station.inject(Lost(), when=station.reads(37))
    assert run(word) == []


@pytest.mark.parametrize("y_lines, counts", [(62, [62, 62, 2, 2]), (71, [64, 64, 0, 0])])
def test_the_self_capacitance_report_ends_with_its_page(plug, run, y_lines, counts):
    plug(panel=Panel(5, y_lines))
    assert [len(line.split(",")) if line else 0 for line in run("-refsc [console]")[1:]] == counts


# Messages.

T100_LINE, T6_LINE, T0_LINE = (line + " 00" * 7 for line in ("T100 0B A0 05", "T006 01 80 12", "T000 F0 00 00"))


@pytest.mark.parametrize(
    "word, lines",
    [
        ("-MT*=1", [T100_LINE, T6_LINE, T0_LINE]),
        ("-mt006=1", [T6_LINE]),
        ("-mt0=1", [T0_LINE]),
        ("-mt72=1", []),
        ("-mt" + "9" * 30 + "=1", []),
        ("-nt*", [T100_LINE]),
        ("-nt6", [T6_LINE]),
    ],
)
def test_a_report_has_a_line_for_each_wanted_message(ready, run, word, lines):
    ready.controller.messages.extend([b"\x0b\xa0\x05", b"\x01\x80\x12", b"\xf0"])
    assert run(word) == [START, *lines, STOP]
    assert not ready.controller.messages


@pytest.mark.parametrize(
    "word, options, seconds",
    [
        ("-mt*", {}, 9),
        ("-mt*=", {"timeout": 3}, 2),
        ("-mt6", {"timeout": 1.25}, 0.5),
        ("-mt*=.25e3", {"timeout": 3}, 0.25),
        ("-mt*=2.", {"timeout": 1}, 2),
        ("-nt*=5", {}, 0),
    ],
)
def test_messages_are_collected_for_the_time_of_the_word_or_of_the_call(ready, run, clock, word, options, seconds):
    start = clock.now
    assert run(word, **options) == [START, STOP]
    assert seconds <= clock.now - start < seconds + 0.02


def test_a_malformed_message_word_gives_no_report(station, run):
    assert run("-mt -nt=1 -mtx*") == []
    for word in "-mt*=1.2.3", "-nt*=.":
        with pytest.raises(ValueError):
            run(word)


# The checksum, the loaders and the product's data.


def test_the_checksum_has_six_digits_and_needs_a_message(ready, run):
    assert run("-c") == [f"Configuration checksum in NVM: 0x{checksum(ready.good_configuration):06X}"]
    for low_byte, digits in (0x7F, "00007F"), (0, "000000"):
        ready.inject(Canned(bytes([0, 10, 1, 0, low_byte]).ljust(12, b"\0")), when=ready.reads(5))
        assert run("-c") == [f"Configuration checksum in NVM: 0x{digits}"]
    ready.defects.mute = True
    assert run("-c") == []


def test_a_blank_chip_is_flashed_and_configured(plug, tool, run):
    station = plug(blank=True)
    Path("New.enc").write_bytes(firmware_file())
    Path("New.xcfg").write_bytes(xcfg_file(station.good_configuration))
    assert run("-uid -f New.enc") == ["Downloading firmware completed"]
    assert (station.controller.firmware, tool.bridge.version, tool.bridge.bootloader_mode()) == (FIRMWARE, 0x20, False)
    assert run("-wx New.xcfg -pid") == ["Configuration loaded", PID]
    assert station.controller.stored == station.good_configuration


def test_the_firmware_words_make_no_connection_check(station, run):
    Path("image").write_bytes(firmware_file(0x0207))
    assert run("-f") + run("-fbridge") + run("-f absent -fbridge absent") == ["File Error"] * 4
    assert (run("-f image -fbridge image"), station.exchanges) == (["Enter bootloader failed"] * 2, [])
    station.bridge.bootloader.start()
    station.defects.frame_failures[0] = 5
    lines = run("-fbridge image -fbridge image -pid")
    assert lines == ["Firmware upgrade failed", "Downloading firmware update... DONE!", PID]
    assert station.bridge.bootloader.firmware == 0x0207


@pytest.mark.parametrize(
    "word, verify, keep", [("-wx", False, False), ("-wraw", False, False), ("-WXV", True, False), ("-wxk", False, True)]
)
def test_a_load_word_chooses_the_options_of_the_loader(station, tool, run, monkeypatch, word, verify, keep):
    loader = Mock(**{"return_value.load.return_value": (False, "As the loader says")})
    monkeypatch.setattr(flash_loader, "ConfigLoader", loader)
    assert run(f"{word} A.xcfg {word}") == ["As the loader says", "File Error"]
    assert loader.mock_calls == call(tool.bridge).load("A.xcfg", verify=verify, keep=keep).call_list()


@pytest.mark.parametrize("word", ["-rx", "-rraw"])
def test_a_save_word_says_what_became_of_the_save(station, run, word):
    station.inject(Short(), when=station.reads(7))
    assert run(f"{word} Holed {word} Whole {word}") == ["Config read failed", "Config saved"]
    assert files() == ["Whole"]
    assert run("-regw 230 0 0 -wxk Whole -pid") == ["WOK", "Configuration loaded", PID]


def test_the_product_id_waits_for_a_thqa_word_that_reaches_the_controller(plug, tool, run):
    assert (run("-PID=0X1F"), run("-thqa=a=b"), tool._pid_to_write) == ([], [], 0x1F)
    plug()
    assert (run("-thqa=a=b"), tool._pid_to_write) == ([], None)
    assert (run("-pid=0xzz"), tool._pid_to_write) == ([], 0)


def test_the_words_for_product_data_only_check_the_connection(ready, run):
    assert run("-uid -pid=0x1234 -thqa=blob -tr blob -snw=A1 -snr") == ["WOK", "Serial number: "]
    assert ([exchange.request for exchange in ready.exchanges], files()) == ([PROBE] * 5, [])
