"""The agent's register access, its control of the controller and the board, and its transfers of files."""

import math

import pytest
from model.kesto_model.device_agent import DeviceAgent

from sim import BOARD_5055, FIRMWARE, USB5030, Area, Defects, Lost, Panel, Raised, Refused, firmware_file, xcfg_file
from sim.board import NOMINAL_RAILS
from support import pauses, typed

NO_DEVICE = "Cannot find alive device"
COMPLETED = True, "Firmware download completed"


@pytest.mark.parametrize(
    "operation, arguments, words, timeout, result",
    [
        ("get_object_data", (38, 10, 16), "-inst=0 -regr=T38[a] 0x10", 10, None),
        ("set_object_data", (100, 26, [0, 171], 2), "-inst=2 -regw=T100[1a] 00 AB", 10, False),
        ("set_object_data", (7, 0, b""), "-inst=0 -regw=T7[0]", 10, False),
        ("reset", (), "-reset", 20, (False, 4)),
        ("calib", (), "-calib", 10, False),
        ("backup", (), "-backup", 10, False),
        ("backup", (0,), "-backup=0x00", 10, False),
        ("toggle_reset", (), "-togglereset", 10, True),
        ("get_adc", (), "-adc_get", 10, False),
        ("set_power", ("yes", 300, 20, -1, 0), "-power 1 44 20 255", 10, False),
        ("power_5055", (1,), "-5055_ON", 10, True),
        ("power_5055", (None,), "-5055_OFF", 10, True),
        ("set_io", (1, "b", 2.5), "-setio 1 b 2.5", 10, True),
        ("fw_upgrade", ("ü.enc",), "-f ü.enc", 1000, (False, "Firmware upgrade failed")),
        ("fw_upgrade_bridge", ("a",), "-fbridge a", 120, (False, "Firmware upgrade failed")),
        ("load_xcfg", ("a",), "-wx a", 60, False),
        ("load_xcfg", ("a", True, True), "-wxv a", 60, False),
        ("load_xcfg", ("a", False, True), "-wxk a", 60, False),
        ("read_xcfg", ("a",), "-rx a", 30, False),
        ("get_checksum", (), "-c", 10, 0),
        ("write_pidthqa", (0x1A, "a"), "-pid=0x001A -thqa=a", 15, False),
        ("get_thqa", ("a",), "-tr a", 15, False),
        ("write_usb_serial", (42,), "-snw=42", 15, False),
        ("read_usb_serial", (), "-snr", 10, []),
        ("read_messages", ("-mt6=1",), "-mt6=1", 15, True),
        ("get_selfcap_ref_delta", (), "-refsc [console] -deltasc [console]", 10, False),
    ],
)
def test_the_words_of_an_operation_and_its_result_when_the_tool_fails(
    agent, script, operation, arguments, words, timeout, result
):
    engine = script(OSError())
    assert typed(getattr(agent, operation)(*arguments)) == typed(result)
    assert (engine.commands[0], engine.timeouts[0]) == (words, timeout + 2)


# Registers.


def test_a_read_returns_exactly_the_bytes_asked_for(station, agent):
    data = bytes(range(150, 214))
    station.controller.poke(38, 0, data)
    for count in range(1, 65):
        assert agent.get_object_data(obj=38, offset=64 - count, num_bytes=count) == data[-count:]


def test_a_write_reaches_its_own_instance_only(plug, agent):
    controller = plug(panel=Panel(screens=(Area(0, 0, 4, 7), Area(4, 0, 6, 7)))).controller
    before, data = controller.working, bytes(range(224, 256))
    assert agent.set_object_data(obj=100, offset=26, data=data, instance=1) is True
    assert controller.working == before | {(100, 1): before[100, 1][:26] + data + before[100, 1][58:]}
    assert agent.get_object_data(100, 26, 32, instance=1) == data


def test_an_access_that_is_too_long_or_holds_no_bytes_sends_nothing(station, agent):
    assert agent.get_object_data(38, 0, 65) is None
    for data in bytes(33), [1, -1, 2], [1, 256]:
        assert agent.set_object_data(38, 0, data) is False
    assert station.exchanges == []


def test_an_access_that_the_controller_does_not_serve_fails(station, agent):
    before = station.controller.working
    for type_, offset, instance in (99, 0, 0), (7, 0, 1), (7, 0, -1), (7, -1, 0):
        assert agent.get_object_data(type_, offset, 1, instance) is None
        assert agent.set_object_data(type_, offset, [1], instance) is False
    station.inject(Refused(), when=station.writes(7), times=math.inf)
    assert agent.set_object_data(7, 0, [1]) is False
    assert station.controller.working == before


def test_a_read_takes_the_first_reply_for_its_register(agent, script):
    others = ["Read Register T3[16]: 01", "Read Register T38[10]: 02"]
    script([*others, "> READ REGISTER T38[16]: AB 0C", "Read Register T38[16]: 03"])
    assert agent.get_object_data(38, 16, 1) == b"\xab\x0c"


@pytest.mark.parametrize("text, data", [("01 02  zz 0A", b"\1\2\n"), ("", b""), ("\t0xfF\n 1\t2 0x 7", b"\xff\7")])
def test_hexadecimal_text_skips_what_is_no_number(text, data):
    assert DeviceAgent._parse_hex_bytes(s=text) == data


@pytest.mark.parametrize("text", ["01 1FF", "-1", "34124B4553544F3100", "01 0x34124B4553544F3100\n"])
def test_a_number_that_is_no_byte_is_an_error_however_long(text):
    with pytest.raises(ValueError):
        DeviceAgent._parse_hex_bytes(text)


# The controller.


def test_a_reset_brings_back_what_was_backed_up(station, agent):
    assert agent.set_object_data(7, 0, [1]) and agent.backup() is True
    assert agent.set_object_data(7, 0, [2]) and agent.backup(code=0x44) is True
    assert typed(agent.reset()) == typed((True, 0))
    assert station.controller.peek(7)[0] == 1
    station.unplug()
    assert agent.reset() == (False, 1)


OLD_BOARD = "A chip with HA has been found, but the bridge board firmware doesn't support it."


@pytest.mark.parametrize(
    "outputs, result, compatible, bootloader",
    [
        ([["reset successfully", OLD_BOARD, NO_DEVICE]], (False, 1), True, False),
        ([["In Bootloader mode", OLD_BOARD]], (False, 2), False, False),
        ([["reset successfully", "in bootloader mode"]], (True, 3), True, True),
        ([["?"], ["RESET SUCCESSFULLY"]], (True, 0), True, False),
        ([["?"], []], (False, 4), True, False),
    ],
)
def test_the_gravest_line_decides_a_reset(agent, script, clock, outputs, result, compatible, bootloader):
    engine = script(*outputs)
    assert agent.reset() == result
    assert (agent.all_vars.QVR_isBridgeBoardCompatible, agent.all_vars.QVR_isBootloader) == (compatible, bootloader)
    assert (len(engine.commands), pauses(clock)) == (len(outputs), [1.0] * (len(outputs) - 1))


@pytest.mark.parametrize("operation", ["calib", "backup"])
def test_a_command_is_true_only_when_the_controller_took_it(station, agent, operation):
    assert getattr(agent, operation)() is True
    station.inject(Refused(), when=station.writes(6), times=math.inf)
    assert getattr(agent, operation)() is False


def test_the_chg_line_is_low_while_a_message_waits(station, agent, error_log):
    agent.read_messages("-mt*=0.1")
    assert typed(agent.get_chg()) == typed(1)
    station.controller.post(25, b"\xfe")
    assert typed(agent.get_chg()) == typed(0)
    for fault in Lost(), Raised(OSError()):
        station.inject(fault, when=lambda exchange: exchange.request[0] == 0x82)
        assert agent.get_chg() is None
    station.unplug()
    assert agent.get_chg() is None and not error_log.exists()


# The board.


def test_the_readings_are_those_of_the_board_and_never_the_previous_panels(plug, agent, clock):
    station = plug(defects=Defects(rails={"3V3": 3111, "ADC5": 17}))
    assert agent.get_adc() is True
    readings = agent.adc
    assert readings == NOMINAL_RAILS | {"3V3": 3111, "ADC5": 17, "Current": 50}
    assert (agent.all_vars.QVR_BulkSupport, agent.all_vars.QVR_Bridge_GPIO) == (2, 0x013F)
    station.unplug()
    assert agent.get_adc() is False
    assert (agent.adc, len(readings), pauses(clock).count(0.5)) == ({}, 16, 1)


@pytest.mark.parametrize("board", [USB5030, BOARD_5055])
def test_a_board_without_an_adc_has_no_readings(plug, agent, board):
    plug(board=board)
    assert (agent.get_adc(), agent.adc, agent.all_vars.QVR_isBootloader) == (False, {}, False)


def adc_output(level, *more):
    return ["Open device: vid_03eb&pid_211d x", f"Bulk command support Level=0x{level} GPIO=0x100FF", "", *more]


CURRENT, RAIL = "15 Current = 0x0000 0 mA", "12 5V = 0x1388 5000 mV"


@pytest.mark.parametrize(
    "outputs, result, adc, level, gpio",
    [
        ([adc_output(2, CURRENT, "1 A = 0x1 1 mv")], True, {"Current": 0}, 2, 0xFF),
        ([adc_output(1, RAIL)], True, {"5V": 5000}, 1, 0),
        ([adc_output(2, RAIL), adc_output(3, CURRENT)], True, {"Current": 0}, 3, 0xFF),
        ([adc_output(2, RAIL)] * 2, False, {"5V": 5000}, 2, 0xFF),
        ([adc_output(2)] * 2, False, {}, 7, 0x100),
    ],
)
def test_a_reading_is_repeated_once_when_it_is_incomplete(agent, script, outputs, result, adc, level, gpio):
    av = agent.all_vars
    av.QVR_BulkSupport, av.QVR_Bridge_GPIO = 7, 0x100
    engine = script(*outputs)
    assert agent.get_adc() is result
    assert (agent.adc, av.QVR_BulkSupport, av.QVR_Bridge_GPIO, len(engine.commands)) == (adc, level, gpio, len(outputs))


def test_a_board_in_its_bootloader_has_no_readings_and_switches_no_power(agent, script):
    engine = script(adc_output(2, "Bulk data feature isn't supported by bridge.", CURRENT), ["Power: On"])
    assert (agent.get_adc(), len(engine.commands)) == (False, 1)
    assert (agent.all_vars.QVR_isBootloader, agent.all_vars.QVR_BulkSupport) == (True, 0)
    assert agent.set_power(True, 0, 0, 0, 0) is False


@pytest.mark.parametrize("line, result", [("Power: Off", True), ("power: off", False), ("SetPowers() failed", False)])
def test_switching_the_power_drops_the_readings_and_waits(agent, script, clock, line, result):
    script([line])
    agent.adc = {"5V": 5000}
    assert agent.set_power(is_en=False, tm5v=1, tm3v3=2, tm_vddio=3, tm_after=12.5) is result
    assert (agent.adc, pauses(clock)) == ({}, [0.0125])


# Transfers.


def test_a_blank_chip_takes_its_firmware_and_configuration(plug, agent, tmp_path):
    station = plug(blank=True)
    image, config = tmp_path / "prüf.enc", tmp_path / "prüf.xcfg"
    agent.get_chip_basic_information()
    assert (agent.fw_upgrade(""), agent.fw_upgrade(image)) == ((False, "File error"),) * 2
    assert agent.load_xcfg(config) is False

    image.write_bytes(firmware_file())
    config.write_bytes(xcfg_file(station.good_configuration))
    assert typed(agent.fw_upgrade(enc_path=image)) == typed(COMPLETED)
    assert agent.load_xcfg(xcfg_path=str(config), verify=True) is True
    assert (station.controller.firmware, station.controller.stored) == (FIRMWARE, station.good_configuration)


def test_saving_the_configuration_is_true_only_with_a_file(station, agent, tmp_path):
    assert agent.read_xcfg(tmp_path / "absent" / "saved.xcfg") is False
    assert agent.read_xcfg(xcfg_path=tmp_path / "saved.xcfg") is True
    station.controller.poke(7, 0, [1])
    assert agent.load_xcfg(tmp_path / "saved.xcfg", keep=True)
    assert station.controller.working == station.good_configuration


FAILED, NO_BOOTLOADER = (False, "Firmware upgrade failed"), (False, "Enter bootloader failed")


@pytest.mark.parametrize(
    "lines, of_controller, of_bridge",
    [
        (["File Error", "Downloading firmware completed"], COMPLETED, (False, "File error")),
        (["Downloading firmware completed"], COMPLETED, FAILED),
        (["Enter bootloader failed", "Downloading firmware update... DONE!"], COMPLETED, COMPLETED),
        (["File Error", "ENTER BOOTLOADER FAILED"], NO_BOOTLOADER, NO_BOOTLOADER),
        (["Could not identify any supported chip"], (False, "No supported device"), FAILED),
        (["Firmware upgrade failed"], FAILED, FAILED),
    ],
)
def test_the_verdict_on_a_download(agent, script, lines, of_controller, of_bridge):
    script(lines)
    assert (agent.fw_upgrade("a"), agent.fw_upgrade_bridge("a")) == (of_controller, of_bridge)


def test_the_tool_has_no_product_data_and_keeps_no_serial_number(station, agent, tmp_path):
    assert (agent.write_pidthqa(1, tmp_path / "a"), agent.get_thqa(tmp_path / "a"), agent.thqa) == (False, False, None)
    assert agent.write_usb_serial(sn="A1") is True
    lines = agent.read_usb_serial()
    assert lines == ["Serial number: "] and lines is not agent.msg


def test_product_data_need_both_the_line_and_the_file(agent, script, tmp_path):
    file = tmp_path / "thqa"
    script(["THQA blob was successfully saved to file", "PID and THQA blob were successfully written"])
    assert agent.write_pidthqa(pid=1, thqa_file=file) is True
    assert (agent.get_thqa(file), agent.thqa) == (False, None)
    for content in b"", b"\0\xff":
        file.write_bytes(content)
        assert (agent.get_thqa(out_file=file), agent.thqa) == (True, content)
    script([])
    assert agent.get_thqa(file) is False
