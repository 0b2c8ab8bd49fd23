"""The agent's command run, and what it reads of a controller's identity, layout and messages."""

import re
import sys

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st
from model.kesto_model import device_agent
from model.kesto_model.device_agent import DeviceAgent
from model.kesto_model.device_facts import AllVariables, Protocol

from sim import FIRMWARE, NO_BRIDGE, OLD_FIRMWARE, Area, Chip, Defects, ObjectEntry, Panel, Raised
from sim import SelfTestFault, checksum, firmware_file, usb
from support import fields_like, identify, pauses, published_fields, run_host, typed

NO_DEVICE = "Cannot find alive device"
FAMILY = "Family ID: 0xA4"
NVM = "Configuration checksum in NVM: 0xABCDEF"
STATUS = "T006 01 00 05 01 02 00"  # Its checksum is 0x020105.


def report(*lines):
    return ["Start message report", *lines, "Stop message report"]


def log_contexts(error_log):
    return re.findall(r"^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] (.*)$", error_log.read_text("utf-8"), re.MULTILINE)


def changes(record):
    """The fields of `record` that differ from those of a new one."""
    new = published_fields(type(record)())
    return {name: value for name, value in published_fields(record).items() if typed(value) != typed(new[name])}


# The command run.


def test_a_new_agent_makes_its_directory_and_touches_no_device(station, tmp_path):
    directory = str(tmp_path / "prüfung" / "work")
    agent = DeviceAgent(exe_path="tool.exe", work_dir=directory)
    empty = dict(msg=[], message=[], adc={}, statistic={}, i2c_blacklist=None, thqa=None, _engine=None)
    assert fields_like(agent, empty) == empty
    assert (agent.exe_path, agent.work_dir, changes(agent.all_vars), station.exchanges) == (
        "tool.exe",
        directory,
        {},
        [],
    )

    kept = tmp_path / "prüfung" / "work" / "kept"
    kept.touch()
    assert DeviceAgent("", directory).all_vars is not agent.all_vars and kept.exists()
    with pytest.raises(OSError):
        DeviceAgent("", kept)


@pytest.mark.parametrize(
    "port, swap, blacklist, words",
    [
        ("", False, None, "-i -KOLV"),
        (None, False, [], "-i -KOLV"),
        ("", False, [5, 0x1A3], "-i -KOLV -i2cblack 05 1A3"),
        ("COM5", True, [0x4A, 0x4B], "-port COM5 -i -KOLV -AddrSwap -KOLV -i2cblack 4A 4B"),
    ],
)
def test_the_connection_words_surround_a_command(agent, script, port, swap, blacklist, words):
    script().execute = lambda argv, timeout: argv
    agent.all_vars.QVR_UsbPort, agent.all_vars.QVR_isAddrSwap, agent.i2c_blacklist = port, swap, blacklist
    base = ["-i"]
    assert agent.run(base_args=base, timeout=10) is True
    assert (agent.msg, base) == (words.split(), ["-i"])


def test_the_tool_gets_a_whole_time_out_two_seconds_longer(agent, script):
    engine = script()
    for timeout in 10, 0.5, 0:
        agent.run(("-i",), timeout)
    assert typed(engine.timeouts) == typed([12, 2, 2])


def test_one_engine_shares_the_record_and_serves_the_chosen_port(plug, agent):
    first, second = plug(), plug(chip=Chip(address=0x4B))
    paths = agent.list_device()
    assert paths == [first.interfaces()[0]["path"], second.interfaces()[0]["path"]] and paths is not agent.msg
    engine, agent.all_vars.QVR_UsbPort = agent._engine, paths[1]
    assert agent.read_live_slave_address() == 0x4B
    assert agent.all_vars.QVR_isDetectChip and agent._engine is engine and first.exchanges == []


def test_a_bridge_board_is_known_by_its_description(agent):
    assert agent.is_bridge_board() is False
    agent.all_vars.QVR_OpenDevice = "Bridge (5055)"
    assert agent.is_bridge_board() is True and agent._engine is None


@pytest.mark.parametrize("in_read", [False, True])
def test_a_transport_that_raises_leaves_one_log_entry_and_no_lines(station, agent, error_log, in_read):
    agent.run(["-pid"], 10)
    earlier = agent.msg
    station.inject(Raised(OSError("Kabel gelöst"), in_read), when=station.reads(7))
    assert agent.run(["-pid", "-regr=T7[0]", "1"], 10) is True
    assert (agent.msg, earlier) == ([], ["PID: 0x1234"])
    assert log_contexts(error_log) == ["_do_command ['-pid', '-regr=T7[0]', '1', '-KOLV']"]
    assert error_log.read_text("utf-8").endswith("OSError: Kabel gelöst\n\n")
    assert agent.get_object_data(7, 0, 1) == bytes([32])


@pytest.mark.parametrize("request_", [KeyboardInterrupt(), SystemExit(3)])
@pytest.mark.parametrize("operation", ["get_chip_basic_information", "read_live_slave_address", "get_chg"])
def test_a_request_to_stop_passes_through_unlogged(station, agent, error_log, operation, request_):
    station.inject(Raised(request_))
    with pytest.raises(type(request_)) as caught:
        getattr(agent, operation)()
    assert caught.value is request_ and not error_log.exists()


def test_a_mistake_of_the_caller_is_raised_and_not_logged(agent, script, error_log):
    engine = script()
    with pytest.raises(TypeError):
        agent.run(["-i"], "10")
    agent.i2c_blacklist = ["4A"]
    with pytest.raises(TypeError):
        agent.run(["-i"], 10)
    assert engine.commands == [] and not error_log.exists()


def test_a_tool_that_cannot_be_loaded_is_logged_for_each_command(agent, error_log, monkeypatch):
    monkeypatch.setitem(sys.modules, "model.kesto_model.inproc_tool", None)
    assert (agent.list_device(), agent.read_live_slave_address(), agent.get_chg()) == ([], None, None)
    assert log_contexts(error_log) == ["_do_command ['-lp', '-KOLV']", "read_live_slave_address"]


def test_the_log_follows_its_directory_and_never_fails(agent, script, tmp_path):
    script(ValueError("no"))
    log = tmp_path / "new" / "logs" / "error.txt"
    for directory in str(log.parent), log / "below a file", "a\0b", None:
        device_agent._ERROR_LOG_DIR = directory
        assert agent.run(["-i"], 10)
    assert len(log_contexts(log)) == 1
    default = run_host("from model.kesto_model import device_agent; print(device_agent._ERROR_LOG_DIR)")
    assert default == "C:\\Pelmaro\\Vexlo\n"


def test_the_live_address_is_none_without_a_device_and_zero_without_a_bus(plug, agent, error_log):
    assert agent.read_live_slave_address() is None and not error_log.exists()
    plug(board=NO_BRIDGE)
    assert agent.read_live_slave_address() == 0


@pytest.mark.parametrize(
    "lines, keyword, found",
    [
        (["", "a WOK b"], "wok", True),
        (["W", "OK"], "WOK", False),
        (["Ergebnis: GRÖSSE"], "größe", False),
        (["a wöK b"], "WÖK", True),
        (["PORT-\u212a"], "port-k", True),
        (["x"], "", True),
        ([""], "", False),
        ([], "", False),
    ],
)
def test_a_keyword_is_sought_in_any_letter_case(agent, lines, keyword, found):
    agent.msg = lines
    assert agent.find_keyword(keyword=keyword) is found


# The identity.


def test_the_identity_is_that_of_the_simulated_chip(plug, agent):
    plug(chip=Chip(family=0xA4, variant=0x21, firmware=0x10AA, address=0x4B), panel=Panel(24, 14))
    assert agent.get_chip_basic_information() is True
    assert changes(agent.all_vars) == dict(
        QVR_OpenDevice="vid_03eb&pid_6123 D21 Bridge",
        QVR_isDetectChip=True,
        QVR_SlaveAddress=0x4B,
        QVR_Bus=Protocol.OBP,
        QVR_ChipName="SIM A4-21",
        QVR_FamilyID=0xA4,
        QVR_VariantID=0x21,
        QVR_FWVersion=0x10AA,
        QVR_ChipX=24,
        QVR_ChipY=14,
    )

    identity = published_fields(agent.all_vars)
    usb.unplug_all()
    assert agent.get_chip_basic_information() is True
    assert published_fields(agent.all_vars) == identity | {"QVR_isDetectChip": False}


@pytest.mark.parametrize(
    "lines, fields",
    [
        (["selected slave addr:  14A", "protocol: obp"], {"QVR_SlaveAddress": 0x4A}),
        (["Found   XT 42-B  device"], {"QVR_ChipName": "XT 42-B"}),
        (["Found Prüfling device"], {"QVR_ChipName": "Prüfling"}),
        (["Found XT 42-B (rev 2) device"], {}),
        *[([f"Found {name} device"], {}) for name in ["XT€42", "XT®"]],
        (["Found Тест-٣ device"], {"QVR_ChipName": "Тест-٣"}),
        (["Found \u00a0XT_²\x1f\u2003 device"], {"QVR_ChipName": "XT_²"}),
        (["Found XT€ Found XT device"], {"QVR_ChipName": "XT"}),
        (["Found XT device", "Found \u00a0 \u2003 device"], {}),
        (["Combined Version: 0x7710aa0203"], {"QVR_FWVersion": 0x10AA, "QVR_CFGVersion": 0x0203}),
        (["Family ID: 0x01", "Variant ID: 0x02 " + FAMILY], {"QVR_FamilyID": 0xA4}),
        ([FAMILY, NO_DEVICE, "Matrix Size X: 3"], {"QVR_FamilyID": 0xA4}),
        (["Matrix Size Y: " + "9" * 30], {}),
    ],
)
def test_the_rules_for_identity_lines(agent, script, lines, fields):
    script(lines)
    assert agent.get_chip_basic_information() is True
    assert changes(agent.all_vars) == fields


def test_clearing_forgets_the_identity_and_the_frames_but_not_the_layout(station, agent):
    av = identify(agent).all_vars
    numbers = "FamilyID VariantID RevisionID FWVersion CFGVersion Checksum PID SlaveAddress".split()
    cleared = {f"QVR_{name}": 0 for name in numbers} | {"QVR_UID": ""}
    cleared |= dict.fromkeys(["QVR_isDetectChip", "QVR_isBootloader", "bGotUpdatedControllerInfo"], False)
    for name, value in cleared.items():
        setattr(av, name, type(value)(1))
    before, sensor = published_fields(av), agent.sensor
    agent.clear_current_chip_info()
    assert published_fields(av) == before | cleared
    assert agent.all_vars is av and agent.sensor is not sensor


# The layout.


def active_area(av):
    return Area(av.QVR_AA_X_Org, av.QVR_AA_Y_Org, av.QVR_AA_X_Size, av.QVR_AA_Y_Size)


def test_the_layout_is_that_of_the_simulated_panel(plug, agent):
    screens = Area(1, 2, 4, 7), Area(0, 0, 16, 12), Area(5, 1, 6, 5)
    keys = Area(2, 10, 3, 1), Area(12, 3, 1, 4)
    controller = plug(panel=Panel(16, 12, screens, keys)).controller
    controller.poke(100, 0, [0], instance=1)
    controller.poke(100, 1, [0x03], instance=2)
    controller.poke(100, 13, [0, 0], instance=2)
    sensor, av = agent.sensor, identify(agent).all_vars

    assert (av.Count_Screen, av.CountKeyArray, av.Count_T72, av.Count_T62, av.TouchScreenType) == (3, 2, 1, 0, 100)
    assert active_area(av) == Area(1, 1, 12, 10)
    assert av.bGotUpdatedControllerInfo and agent.sensor is not sensor

    def screen(number, **special):
        first = controller.table.find(100, number).report_id
        names = "screen_X_Org", "screen_Y_Org", "screen_X_Size", "screen_Y_Size"
        fields = dict(zip(names, screens[number]), screenEnable=True, screen_Touch_Gain=20, screen_TCHTHR=45)
        fields |= dict(screen_X_Range=4095, screen_Y_Range=4095, screen_P2PMUTUALEN=True)
        return fields | dict(ReportIDStart=first, ReportIDEnd=first + 11, ReportIDCountOfScreen=12) | special

    def key_array(number):
        first = controller.table.find(15, number).report_id
        names = "KeyArray_X_Org", "KeyArray_Y_Org", "KeyArray_X_Size", "KeyArray_Y_Size"
        fields = dict(zip(names, keys[number]), KeyArrayEnable=True, KeyArray_Gain=20, KeyArray_TCHTHR=45)
        return fields | dict(ReportIDStart=first, ReportIDEnd=first, ReportIDCountOfKeyArray=1)

    last = screen(2, screen_X_Range=1023, screen_INVERTX=True, screen_SWITCHXY=True)
    assert [changes(record) for record in av.ScreenList] == [screen(0), {}, last]
    assert [changes(record) for record in av.KeyArrayList] == [key_array(0), key_array(1)]

    controller.poke(100, 0, [0])
    controller.poke(15, 0, [0])
    assert agent.prepare_fundamental_data() is True
    assert (active_area(av), changes(av.ScreenList[0])) == (Area(5, 1, 8, 6), {})


def objects(*types):
    return tuple(ObjectEntry(type_, 4) for type_ in types)


T25_FAMILY = dict(SelfTestObjControl=25, SelfTestObjPINFault=25, SelfTestObjSIGLIM=25)
T10_FAMILY = dict(SelfTestObjControl=10, SelfTestObjPINFault=11, SelfTestObjSIGLIM=12)


@pytest.mark.parametrize(
    "chip, fields",
    [
        (Chip(extra_objects=objects(110, 111, 112, 141)), T25_FAMILY | dict(bSupportIgnoreNodes=False)),
        (Chip(extra_objects=objects(141, 145)), dict(bSupportIgnoreNodes=True)),
        (Chip(self_test_object=10), T10_FAMILY),
        *[(Chip(extra_objects=objects(type_)), T10_FAMILY) for type_ in (10, 11, 12)],
        (Chip(lacks=(25,), extra_objects=objects(125)), T10_FAMILY),
        (Chip(noise_object=62, extra_objects=objects(72)), dict(Count_T62=1, Count_T72=0)),
        (Chip(extra_objects=objects(62, 9)), dict(Count_T62=0, Count_T72=1, TouchScreenType=100)),
        (Chip(touch_object=9), dict(TouchScreenType=9, Count_Screen=1, QVR_AA_Y_Org=7, QVR_AA_X_Size=4)),
        (Chip(lacks=(100,)), dict(TouchScreenType=100, Count_Screen=5)),
        (Chip(lacks=(15,)), dict(CountKeyArray=3, QVR_AA_Y_Size=7)),
    ],
)
def test_what_the_object_table_decides(plug, agent, chip, fields):
    plug(chip=chip)
    assert fields_like(identify(agent).all_vars, fields) == fields


@pytest.mark.parametrize("blank_chip", [True, False])
def test_without_an_enabled_area_the_records_are_blank_and_the_frames_stay(plug, agent, blank_chip):
    if blank_chip:
        plug(blank=True)
    sensor, av = agent.sensor, agent.all_vars
    assert agent.prepare_fundamental_data() is False
    assert [changes(record) for record in av.ScreenList + av.KeyArrayList] == [{}] * (2 if blank_chip else 8)
    assert active_area(av) == Area(0, 0, 0, 0) and agent.sensor is sensor


def screen_line(type_, instance, more=""):
    return (
        f"T{type_} Inst={instance} Enabled=1 Start_X=3 Start_Y=4 Size_X=1 Size_Y=2 Touch_Gain=6 Touch_Thr=7"
        f" XRange=5 YRange=0 INVERTX=Maybe INVERTY=YES SWITCHXY=no{more}"
    )


def key_line(instance, x, y):
    return f"T15 Inst={instance} Enabled=1 Key_X={x} Key_Y={y} Key_XSize=2 Key_YSize=1 Key_Gain=6 Key_Thr=7"


WIDE = " P2PMUTUALEN=No SLIDEREN=yes ULTRAWIDEEN=Yes"


@pytest.mark.parametrize("type_, flags", [(9, {}), (100, dict(screen_SLIDEREN=True, screen_ULTRAWIDEEN=True))])
def test_a_screen_line_counts_for_an_instance_of_the_listed_object(agent, script, type_, flags):
    strangers = [screen_line(109 - type_, 0, WIDE), screen_line(type_, 2, WIDE), " " + screen_line(type_, 0, WIDE)]
    script([f"{type_:4}  0x0100    60     2     5    20 -   29"], [screen_line(type_, 1, WIDE), *strangers])
    assert agent.prepare_fundamental_data() is True
    expected = dict(screenEnable=True, screen_X_Org=3, screen_Y_Org=4, screen_X_Size=1, screen_Y_Size=2, **flags)
    expected |= dict(screen_Touch_Gain=6, screen_TCHTHR=7, screen_X_Range=5, screen_Y_Range=1023, screen_INVERTY=True)
    expected |= dict(ReportIDStart=25, ReportIDEnd=29, ReportIDCountOfScreen=5)
    assert [changes(record) for record in agent.all_vars.ScreenList] == [{}, expected]
    assert active_area(agent.all_vars) == Area(3, 4, 1, 2)


@pytest.mark.parametrize("table", [OSError(), [NO_DEVICE]])
def test_a_layout_without_its_object_table_is_a_failure_that_keeps_the_frames(agent, script, table):
    script(table, table, [screen_line(100, 0, WIDE)])
    sensor = agent.sensor
    assert agent.prepare_fundamental_data() is False
    assert active_area(agent.all_vars) == Area(3, 4, 1, 2) and agent.sensor is sensor


@pytest.mark.parametrize("supported", [False, True])
def test_a_key_array_beyond_the_matrix_has_frames_of_its_own_where_that_is_supported(agent, script, supported):
    av = agent.all_vars
    av.QVR_ChipX, av.QVR_ChipY, av.bGKeySupported = 10, 8, supported
    script([], [key_line(0, 9, 7), key_line(1, 10, 0), key_line(2, 0, 8), key_line(3, 50, 50)])
    assert agent.prepare_fundamental_data() is True
    assert [keys.GKeyEnable for keys in av.KeyArrayList] == [False, supported, supported]
    assert active_area(av) == Area(0, 0, 12, 9)


# The messages.

PARSED = dict(QVR_isDetectChip=True, QVR_isBootloader=False, QVR_BulkSupport=0, QVR_Bridge_GPIO=0)


@pytest.mark.parametrize(
    "lines, fields, gathered",
    [
        ([], {}, []),
        (["Read Register T8[0]: 0c 1f", "Read Register T8[1]: 05"], dict(QVR_ChargeTime=12), []),
        (["Open device: a b", " Open device: c"], dict(QVR_OpenDevice="a b"), []),
        (["Bulk command support Level=0x0001 GPIO=0x00FF"], dict(QVR_BulkSupport=1), []),
        (["bulk command support level=0x2 gpio=0x100FF"], dict(QVR_BulkSupport=2, QVR_Bridge_GPIO=0xFF), []),
        (report(STATUS, "T100 2A 94"), dict(QVR_Checksum=0x020105), [STATUS, "T100 2A 94"]),
        ([STATUS, *report("T10", "t100 2A", NVM, "at T9"), STATUS], {}, ["at T9"]),
        (report("T025 03 FE") + [NVM] + report("T100 2A")[:-1], dict(QVR_Checksum=0xABCDEF), ["T025 03 FE", "T100 2A"]),
        (report(STATUS, "T006 01 00 05"), {}, [STATUS, "T006 01 00 05"]),
    ],
)
def test_parsing_gathers_the_reports_and_sets_the_state_anew(agent, script, lines, fields, gathered):
    av = agent.all_vars
    av.QVR_isBootloader, av.QVR_BulkSupport, av.QVR_Bridge_GPIO = True, 2, 0x100
    message = agent.message = ["T072 04 00"]
    script(lines)
    assert agent.run(["-any"], 10, parse_message=True) is True
    assert published_fields(av) == published_fields(AllVariables()) | PARSED | fields
    assert agent.message is message and message == ["T072 04 00", *gathered]


@pytest.mark.parametrize(
    "lines, expected",
    [
        ([], 0x030201),
        ([NVM], 0xABCDEF),
        (report("T100 2A 94") + [NVM], 0xABCDEF),
        ([NVM] + report(STATUS), 0x020105),
        (report(STATUS) + [NVM], 0x020105),
    ],
)
def test_only_a_status_of_the_same_output_outranks_a_checksum_line(agent, lines, expected):
    agent.message, agent.msg = ["T006 01 00 01 02 03"], lines
    assert agent.parse_message() is True
    assert agent.all_vars.QVR_Checksum == expected


def test_the_previous_panels_checksum_never_passes_for_this_one(plug, agent):
    first = plug()
    assert agent.get_chip_profile()
    assert agent.all_vars.QVR_Checksum == checksum(first.controller.stored)
    first.unplug()
    second = plug(panel=Panel(12, 9))
    assert agent.get_checksum() == checksum(second.controller.stored) != checksum(first.controller.stored)
    second.defects.mute = True
    assert (agent.get_checksum(), agent.all_vars.QVR_Checksum) == (0, 0)


def test_the_newest_line_of_an_object(agent):
    assert agent.get_last_message(6) == -1
    agent.message = [STATUS, "T100 2A", STATUS, "t006 01", " T006 01"]
    assert [agent.get_last_message(obj_idx=type_) for type_ in (6, 100, 25)] == [2, 1, -1]


def test_reading_messages_appends_and_listens_for_16_seconds_by_default(station, agent, clock):
    agent.read_messages("-mt*=0.1")
    earlier, start = list(agent.message), clock.now
    station.controller.post(25, b"\x17")
    station.controller.post(56, b"\x01")
    assert agent.read_messages(obj_arg="-mt25") is True
    assert earlier and agent.message[:-1] == earlier and agent.message[-1].startswith("T025 03 17")
    assert clock.now - start == pytest.approx(16, abs=0.2)


# The chip profile and the self test.


def test_the_profile_has_the_new_version_after_a_download(plug, agent, tmp_path):
    station = plug(chip=Chip(firmware=OLD_FIRMWARE))
    av = agent.all_vars
    assert agent.get_chip_profile() is True and av.QVR_FWVersion == OLD_FIRMWARE
    (tmp_path / "image").write_bytes(firmware_file())
    assert agent.fw_upgrade(tmp_path / "image")[0]

    earlier = agent.message = ["T099 00"]
    assert agent.get_chip_profile() is True
    assert (av.QVR_FWVersion, av.QVR_ChargeTime, av.QVR_Checksum) == (FIRMWARE, 40, checksum(station.controller.stored))
    assert agent.message[agent.get_last_message(25)].startswith("T025 03 FE")
    assert earlier == ["T099 00"] and "T099 00" not in agent.message


@pytest.mark.parametrize("control, byte, written", [(25, "00", "03 FE"), (10, "81", "83 3E")])
def test_the_profile_starts_the_self_test_and_keeps_its_other_settings(agent, script, control, byte, written):
    agent.all_vars.SelfTestObjControl = control
    engine = script([f"Read Register T{control}[0]: {byte}"], [FAMILY])
    assert agent.get_chip_profile() is True
    assert engine.commands == [
        f"-inst=0 -regr=T{control}[0] 0x1",
        f"-KOLV -i -activearea -regr=T8[0] 1 -regr=T15[0] 1 -pid -uid -regw=T{control}[0] {written} -regw=T6[3] 1"
        " -mt*=0.6",
    ]


CONTROL = ["Read Register T25[0]: 03"]


@pytest.mark.parametrize(
    "outputs, result, tries",
    [
        ([[]], False, 0),
        ([["Read Register T25[0]:  "]], False, 0),
        ([CONTROL, [FAMILY, NO_DEVICE.upper()]], False, 1),
        ([CONTROL, OSError()], False, 2),
        ([CONTROL, ["Variant ID: 0x14"]], False, 2),
        ([CONTROL, ["Family ID: 0x00"]], False, 2),
        ([CONTROL, OSError(), [FAMILY]], True, 2),
    ],
)
def test_a_profile_needs_the_family_from_its_own_output(agent, script, clock, outputs, result, tries):
    agent.all_vars.QVR_FamilyID = 0xA6  # Of the previous panel.
    engine = script(*outputs)
    assert agent.get_chip_profile() is result
    assert (len(engine.commands), pauses(clock)) == (1 + tries, [1.0] * (tries - 1))


@pytest.mark.parametrize("control, findings", [(25, ["17 00", "12 03"]), (10, ["32 06", "32 08"])])
def test_the_self_test_gives_the_positions_of_its_findings_newest_first(plug, agent, control, findings):
    faults = SelfTestFault.PIN, SelfTestFault.SIGNAL_LIMIT
    plug(chip=Chip(self_test_object=control), defects=Defects(self_test_faults=faults))
    identify(agent).message = ["T100 2A", f"T{control:03} 03 AA BB", f"x T{control:03}"]
    lines = [agent.message[position] for position in agent.get_all_selftest_messages()]
    assert [line[:13] for line in lines] == [f"T{control:03} 03 {finding}" for finding in findings + ["AA BB"]]


T25_PASSES = ["-regw=T25[0] 03 FE -regw=T6[3] 1 -mt*=1"] * 3 + ["-regw=T25[0] 03 FE -mt*=1"] * 3


@pytest.mark.parametrize(
    "control, outputs, positions, commands, pause_count",
    [
        (25, [report(STATUS), report("T025 03 FE")], [1], T25_PASSES[:2], 0),
        (25, [OSError(), report()], [], T25_PASSES, 1),
        (10, [[]], [], ["-regw=T10[0] 03 3E -regw=T6[3] 1 -mt*=1"] * 3, 3),
    ],
)
def test_the_self_test_is_repeated_until_it_reports(
    agent, script, clock, control, outputs, positions, commands, pause_count
):
    agent.all_vars.SelfTestObjControl = control
    engine = script(*outputs)
    assert agent.get_all_selftest_messages() == positions
    assert (engine.commands, pauses(clock)) == (commands, [1.0] * pause_count)


# Any output.

KNOWN_LINES = [
    *report(STATUS, "T025 03 FE"),
    *[NO_DEVICE, NVM, FAMILY, "Variant ID: 0x14", "Selected slave Addr: 4a", "Found XT 42 device", "Protocol: OBP"],
    *["Combined Version: 0x20AA0000", "Matrix Size X: 10", "Matrix Size Y: 8", "Read Register T8[0]: 28", *CONTROL],
    *[f"{type_:4}  0x0100    60     2     5    20 -   29" for type_ in (9, 15, 25, 62, 72, 100)],
    *[screen_line(9, 0), screen_line(100, 1, WIDE), key_line(0, 1, 1), "Open device: vid_03eb&pid_211d"],
    *["Bulk command support Level=0x0002 GPIO=0x013F", "15 Current = 0x0064 50 mA", "Power: On", "WOK"],
    *["Bulk data feature isn't supported by bridge.", "Self-Cap Touch References", "Self-Cap Touch Deltas"],
    *["Y0,Y1,Y2,Y3,Y4", "X0,X1,X2,X3,X4", "1,2,3,4,5", "reset successfully"],
]
NUMBERS = ["", "0", "-1", "256", "9999", "f" * 16, "9" * 40, *map(str, [2**31 - 1, 2**31, 2**63 - 1, 2**63])]
ODD_TEXT = st.text(max_size=6) | st.sampled_from(["\0", "\n", "\udcff", "€", " " * 500])


@st.composite
def damaged_lines(draw):
    """A line of the tool's with other numbers in it, and sometimes with a piece replaced."""
    line = draw(st.sampled_from(KNOWN_LINES))
    line = re.sub(r"\d+", lambda number: draw(st.sampled_from([number[0]] * 3 * len(NUMBERS) + NUMBERS)), line)
    if draw(st.booleans()):
        return line
    start, end = sorted(draw(st.integers(0, len(line))) for _ in range(2))
    return line[:start] + draw(ODD_TEXT) + line[end:]


PARSERS = {
    **dict.fromkeys(["get_chip_basic_information", "prepare_fundamental_data", "get_chip_profile"], ()),
    **dict.fromkeys(["parse_message", "get_checksum", "get_all_selftest_messages", "get_selfcap_ref_delta"], ()),
    **dict.fromkeys(["get_adc", "reset", "calib", "backup", "list_device", "read_usb_serial"], ()),
    **dict.fromkeys(["fw_upgrade", "fw_upgrade_bridge", "load_xcfg", "get_thqa", "read_messages"], ("absent",)),
    "get_object_data": (25, 0, 1),
    "set_object_data": (25, 0, b"\0"),
    "set_power": (True, 0, 0, 0, 0),
}


@settings(max_examples=300)
@given(lines=st.lists(st.sampled_from(KNOWN_LINES) | damaged_lines() | st.text(), max_size=15))
def test_no_output_of_the_tool_breaks_a_parser(agent, script, lines):
    script(lines)
    for name, arguments in PARSERS.items():
        av = agent.all_vars = AllVariables()
        agent.message = []
        try:
            getattr(agent, name)(*arguments)
        except ValueError as error:
            assert name in ("get_object_data", "get_chip_profile") and "is not a byte" in str(error)
        assert agent.msg == lines and set(agent.message) <= set(lines)
        assert all(value >= 0 for value in active_area(av))
