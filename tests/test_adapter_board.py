from unittest.mock import Mock, call

import pytest
from model.kesto_model.adapter_board import AdapterBoard, D21PortGpio, PowerDelays
from model.kesto_model.device_facts import AllVariables

from sim import BOARD_5055, D21, NO_BRIDGE, USB5030, firmware_file
from support import pauses, typed

D21_DEVICE = "vid_03eb&pid_6123 D21 Bridge"
DELAYS = PowerDelays(d5v=1, d3v3=2, dvddio=3, total=250)


def agent_of(device, level=2, gpio=0x100):
    """An agent that only records its calls, and whose board refuses to switch."""
    av = AllVariables()
    av.QVR_OpenDevice, av.QVR_BulkSupport, av.QVR_Bridge_GPIO = device, level, gpio
    return Mock(all_vars=av, **{"set_power.return_value": False, "power_5055.return_value": False})


def test_the_pins_of_the_d21_board():
    names = [f"GPIO_{pin}" for pin in range(6)] + [f"CTRL_{pin}" for pin in "PWR 5V 3V3 VDDIO RST CHG BLMode".split()]
    assert [getattr(D21PortGpio, name) for name in names] == [*range(6), *range(8, 15)]


@pytest.mark.parametrize(
    "device, level, kind",
    [
        (None, 2, "None"),
        ("vid_03eb&pid_2118", 2, "None"),
        ("pid_6123 (QRG-I/F) (5055)", 0, "5055"),
        ("VID_03EB&PID_212F", 0, "5055"),
        ("pid_211d pid_6123 (QRG-I/F)", 2, "USB5030"),
        ("pid_6123 pid_211d", 2, "D21_Bootloader"),
        (D21_DEVICE, 0, "USB5030"),
        (D21_DEVICE, 1, "D21"),
    ],
)
def test_the_kind_of_board_follows_from_the_record_alone(device, level, kind):
    agent = agent_of(device, level)
    board = AdapterBoard(mxt=agent)
    assert (board.board_type, board.is_power_ctrl) == ("None", False)
    assert board.is_bridge_board() is (kind in ("5055", "D21"))
    assert board.board_type == board.detect_board() == getattr(AdapterBoard, f"BOARD_{kind.upper()}") == kind
    assert agent.mock_calls == []


def test_a_given_agent_outranks_the_stored_one_and_one_of_them_is_needed():
    stored, given = agent_of("pid_212f", 1, 0), agent_of(D21_DEVICE, 3)
    board = AdapterBoard(stored)
    for name in "detect_board is_power_controlled_by_d21 get_bulk_support_level".split():
        assert getattr(board, name)(mxt=given) != getattr(board, name)()
    for name in "power_on power_off toggle_reset".split():
        getattr(board, name)(mxt=given)
        with pytest.raises(ValueError):
            getattr(AdapterBoard(), name)()
    board.power_control(True, given)
    assert (len(given.mock_calls), stored.mock_calls, board.mxt) == (4, [], stored)


@pytest.mark.parametrize("kind, level", [(D21, 2), (BOARD_5055, 1), (USB5030, 0)])
def test_the_board_is_asked_for_its_level_when_the_record_holds_none(plug, agent, kind, level):
    station, board = plug(board=kind), AdapterBoard(agent)
    assert board.get_bulk_support_level() == level
    assert board.is_power_controlled_by_d21() is (kind is D21)
    station.exchanges.clear()
    assert (board.get_bulk_support_level(), bool(station.exchanges)) == (level, level == 0)


@pytest.mark.parametrize("kind", [D21, BOARD_5055])
def test_after_a_reading_the_power_goes_off_and_on_again(plug, agent, kind):
    station, board = plug(board=kind), AdapterBoard(agent)
    agent.get_adc()
    for on in False, True:
        assert typed(board.power_control(is_on=on)) == typed((True, True))
        assert station.controller.powered is on and board.is_power_ctrl
    assert board.power_off() is True and not station.controller.powered
    assert board.power_on() is True and agent.get_chip_profile()


@pytest.mark.parametrize("kind", [USB5030, NO_BRIDGE])
def test_another_board_switches_nothing(plug, agent, kind):
    station, board = plug(board=kind), AdapterBoard(agent)
    agent.get_adc()
    station.exchanges.clear()
    for switch, result in (board.power_on, False), (board.power_off, False), (lambda: board.power_control(0), (0, 0)):
        board.is_power_ctrl = True
        assert (switch(), board.is_power_ctrl, station.exchanges) == (result, False, [])


def test_message_parsing_hides_a_d21_board_until_the_next_reading(station, agent, clock):
    board = AdapterBoard(agent)
    agent.get_adc()
    agent.read_messages("-mt*=0.1")
    assert board.power_control(False) == (False, False)
    agent.get_adc()
    assert board.power_control(False, delays=DELAYS) == (True, True) and pauses(clock)[-1] == 0.25


@pytest.mark.parametrize("level, gpio, able", [(1, 0x100, False), (2, 0xFEFF, False), (2, 0x100, True)])
def test_only_power_control_asks_whether_a_d21_board_can_switch(level, gpio, able):
    agent = agent_of(D21_DEVICE, level, gpio)
    board = AdapterBoard(agent)
    assert (board.power_on(delays=DELAYS), board.is_power_ctrl) == (False, True)
    assert (board.power_control(False, None, DELAYS), board.is_power_ctrl) == ((False, able), able)
    assert agent.mock_calls == [call.set_power(True, 1, 2, 3, 250)] + [call.set_power(False, 1, 2, 3, 250)] * able


def test_each_direction_has_default_delays_that_the_host_may_change(monkeypatch):
    assert AdapterBoard.DEFAULT_ON_DELAYS == AdapterBoard.DEFAULT_OFF_DELAYS == dict.fromkeys(DELAYS, 0)
    assert type(AdapterBoard.DEFAULT_ON_DELAYS) is type(DELAYS) is PowerDelays is dict
    monkeypatch.setitem(AdapterBoard.DEFAULT_ON_DELAYS, "total", 40)
    agent = agent_of(D21_DEVICE)
    board = AdapterBoard(agent)
    board.power_on(delays={})
    board.power_off()
    board.DEFAULT_OFF_DELAYS = DELAYS
    board.power_control(True)
    board.power_control(False)
    on = call.set_power(True, 0, 0, 0, 40)
    assert agent.mock_calls == [on, call.set_power(False, 0, 0, 0, 0), on, call.set_power(False, 1, 2, 3, 250)]


def test_incomplete_delays_are_an_error_and_switch_nothing():
    agent = agent_of(D21_DEVICE)
    with pytest.raises(KeyError):
        AdapterBoard(agent).power_on(delays={"d5v": 1})
    with pytest.raises(KeyError):
        AdapterBoard(agent).power_control(True, delays={})
    assert agent.mock_calls == []


def test_a_pulse_on_the_reset_line_restarts_the_controller(station, agent):
    resets = station.controller.resets
    assert AdapterBoard(agent).toggle_reset() is True
    assert station.controller.resets == resets + 1


def test_the_boards_own_firmware_is_updated_from_an_existing_file(station, agent, tmp_path):
    board, image = AdapterBoard(), tmp_path / "brücke.enc"
    station.bridge.bootloader.start()
    for path in None, "", image, tmp_path:
        assert board.update_firmware(agent, path) == (False, f"Cannot get D21 firmware: {path or ''}")
    assert station.exchanges == []
    image.write_bytes(firmware_file(0x0207))
    assert board.update_firmware(mxt=agent, enc_path=image) == (True, "Firmware download completed")
    assert station.bridge.bootloader.firmware == 0x0207
