"""Items 0 to 11: the chip's identity, firmware, configuration and user data."""

import hashlib
import math

import pytest
from model.kesto_model.profile_config import ProfileConfig

from rig import ABORT, EXAMPLES, FAIL, NOT_APPLICABLE, PASS, PASSED, failed, passed
from sim import FIRMWARE, OLD_FIRMWARE, Changed, Chip, Defects, Refused, Station, checksum, firmware_frames, xcfg_file
from surface import StandIn

FILES = "CHIP_DefaultProfile"
NO_CHIP = failed("No chip detected", "No chip.")
DOWNLOADED = passed("Pass. Firmware download completed", "Firmware download completed")
# The checksum is that of examples/panel.xcfg.
CHECKSUM_MATCH = passed("Pass. Checksum 0x3391DA match.", "Checksum 0x3391DA match.")
NO_CHECKSUM = passed(
    "Pass. Checksum 0x3391DA (xcfg no CHECKSUM field)", "Checksum 0x3391DA, xcfg has no CHECKSUM field to compare."
)
T38_MISMATCH = failed("Fail. T38 data mismatch")


def checksum_mismatch(of_chip, of_file):
    both = f"Chip:0x{of_chip} != xcfg:0x{of_file}"
    return failed(f"Fail. {both}", f"Checksum mismatch. {both}")


# Inspector options


@pytest.mark.parametrize("reset_first", [True, False])
def test_item_0_resets_the_chip_when_asked_and_reads_it(rig, reset_first):
    resets = rig.station.controller.resets
    assert rig.set("InspectorOptions", ResetBeforeTest=reset_first).item(0) == PASSED
    assert (rig.station.controller.resets - resets, rig.av.QVR_ChargeTime) == (reset_first, 40)


def test_item_0_does_not_take_an_empty_fixture_for_the_panel_before(rig):
    rig.started().station.unplug()
    assert rig.item(0) == NO_CHIP


def test_a_chip_that_gives_no_profile_is_judged_by_its_own_identity(rig):
    rig.started().station.unplug()
    with Station(rig.station.port, chip=Chip(family=0xA4, lacks=(25,))):
        assert rig.item(0) == PASSED
        assert rig.item(2)[:2] == (FAIL, "Fail. FID:A4 VID:14 RID:00")


def test_item_0_leaves_a_chip_to_the_firmware_item_when_the_reset_finds_its_bootloader(rig):
    rig.agent.reset = lambda: (True, 3)  # The command tool has no line that says so.
    rig.station.exchanges.clear()
    assert rig.item(0) == passed("In bootloader (will upgrade)")
    assert rig.station.exchanges == []


def test_a_mistyped_profile_path_fails_the_run_but_no_path_at_all_does_not(rig, tmp_path):
    rig.test.xml = ProfileConfig(tmp_path / "porfile.xml")
    rig.station.exchanges.clear()
    assert (rig.run(), rig.failures()) == (FAIL, {0: failed("Fail. Profile not found")})
    assert rig.station.exchanges == []
    rig.test.xml = ProfileConfig(None)
    assert rig.item(0) == PASSED


def test_a_file_without_a_profile_fails_the_run(rig, tmp_path):
    (tmp_path / "other.xml").write_text("<Other/>")
    rig.test.xml = ProfileConfig(tmp_path / "other.xml")
    assert (rig.run(), rig.failures()) == (FAIL, {0: failed("Fail. Profile not found")})


# Identity


@pytest.mark.parametrize(
    "chip, settings, ids, good",
    [
        (Chip(), {"RevisionID": "01"}, "FID:A6 VID:14 RID:00", True),
        (Chip(family=0x0B), {}, "FID:0B VID:14 RID:00", False),
        (Chip(family=0x0B), {"CheckFamily": False}, "FID:0B VID:14 RID:00", True),
        (Chip(variant=0x1C), {}, "FID:A6 VID:1C RID:00", False),
        (Chip(variant=0x1C), {"CheckVariant": False}, "FID:A6 VID:1C RID:00", True),
        (Chip(), {"CheckRevision": True, "RevisionID": "01"}, "FID:A6 VID:14 RID:00", False),
    ],
)
def test_the_chip_id_check_compares_the_ids_that_the_profile_names(rig_up, chip, settings, ids, good):
    record = rig_up(chip=chip).set("CHIP_ICVersion", **settings).item(2)
    assert record == (passed(f"Pass. {ids}", ids) if good else failed(f"Fail. {ids}", ids))


def test_the_chip_id_check_asks_every_switched_on_comparison_in_turn(rig_up):
    rig = rig_up(chip=Chip(family=0x0B, variant=0x1C)).set("CHIP_ICVersion", CheckRevision=True)
    asked = []
    rig.test.xml = StandIn(rig.profile, asked.append)
    assert rig.item(2)[0] == FAIL
    assert [name for name in asked if name.startswith("ic_")] == [
        "ic_check_family",
        "ic_family_id",
        "ic_check_variant",
        "ic_variant_id",
        "ic_check_revision",
        "ic_revision_id",
    ]


@pytest.mark.parametrize(
    "status, grade, findings",
    [
        ("Status 0x11 (released)", "Grade 0xff", None),
        ("0X11", "0XFF", "Not production released part: 0X11\n"),
        ("0x11", "0xF", "Temperature grade mismatch: 0xF\n"),
        ("", "", "Not production released part: \nTemperature grade mismatch: \n"),
    ],
)
def test_the_device_information_check_judges_the_texts_on_record(rig, status, grade, findings):
    rig.av.QVR_EngSampleStatus, rig.av.QVR_TmpGrade = status, grade
    assert rig.item(3) == PASSED
    rig.set("CHIP_DevInfo", OnlyProductionReleasedParts=True, CheckTemperatureGrade=True)
    assert rig.item(3) == ((FAIL, f"Fail. {findings}", f"FAIL\n    {findings}") if findings else PASSED)


# Firmware


def test_old_firmware_fails_its_check_until_it_is_replaced(rig_up, monkeypatch):
    rig = rig_up(blank=True).set(FILES, FW="firmware.enc")
    monkeypatch.chdir(EXAMPLES)
    assert rig.item(5) == failed("Fail. FW 0x10AB != 0x20AA")
    assert rig.item(4) == DOWNLOADED
    assert rig.item(5) == passed("Pass. Version match 0x20AA")
    assert rig.station.controller.firmware == FIRMWARE


def test_matching_firmware_is_loaded_only_by_force_or_in_the_bootloader(rig_up):
    rig = rig_up(chip=Chip(firmware=0x2A)).set(FILES, FWVersion="2a")
    rig.station.exchanges.clear()
    assert rig.item(4) == passed("Pass. Version match 0x002A", "Skip, version match.")
    assert rig.station.exchanges == []
    assert rig.item(4, force=True) == DOWNLOADED
    rig.set(FILES, FWVersion="20AA").av.QVR_isBootloader = True
    assert rig.item(4) == DOWNLOADED


def test_a_download_is_followed_by_a_reading_of_the_layout(rig_up):
    rig = rig_up(chip=Chip(firmware=None))
    assert rig.av.ScreenList[0].screen_X_Size == 0
    assert rig.item(4) == DOWNLOADED
    assert (rig.av.ScreenList[0].screen_X_Size, rig.av.QVR_FWVersion) == (10, FIRMWARE)


def test_firmware_that_cannot_be_loaded_fails_with_the_reason(rig_up, tmp_path):
    rig = rig_up(blank=True, defects=Defects(frame_failures={2: math.inf}))
    assert rig.item(4) == failed("Fail. Firmware upgrade failed", "Firmware upgrade failed")

    rig = rig_up(blank=True)
    assert rig.set(FILES, FW=tmp_path / "missing.enc").item(4) == failed("Fail. File error", "File error")
    assert rig.set(FILES, FW="").item(4) == NOT_APPLICABLE
    assert rig.station.controller.firmware == OLD_FIRMWARE


FRAMES = firmware_frames(count=3)
IMAGES = {
    "two frames of three": (b"".join(FRAMES[:2]), False),
    "ended early by a zero length": (b"".join(FRAMES[:2]) + b"\0\0" + FRAMES[2], False),
    "whole": (b"".join(FRAMES), True),
}


@pytest.mark.parametrize("content, whole", IMAGES.values(), ids=IMAGES)
def test_only_a_whole_image_gets_the_chip_out_of_its_bootloader(rig_up, tmp_path, content, whole):
    (tmp_path / "firmware.enc").write_bytes(content)
    rig = rig_up(blank=True).set(FILES, FW=tmp_path / "firmware.enc")
    assert rig.item(4) == (DOWNLOADED if whole else failed("Fail. Firmware upgrade failed", "Firmware upgrade failed"))
    controller = rig.station.controller
    assert (controller.firmware, controller.bootloader.running) == ((FIRMWARE, False) if whole else (None, True))


# Configuration


def test_a_configuration_is_stored_and_the_chip_is_then_known_by_its_new_layout(rig_up):
    rig = rig_up(configuration={}).started()
    controller = rig.station.controller
    resets = controller.resets
    assert (rig.av.ScreenList[0].screen_X_Size, rig.av.QVR_ChargeTime) == (0, 0)
    assert rig.item(7) == passed("Pass. Loaded panel.xcfg", "Loaded panel.xcfg")
    assert controller.stored == rig.station.good_configuration and controller.resets > resets
    assert (rig.av.ScreenList[0].screen_X_Size, rig.av.QVR_ChargeTime) == (10, 40)
    assert rig.item(8) == CHECKSUM_MATCH


def test_the_wrong_chip_gets_no_configuration(rig_up):
    rig = rig_up(chip=Chip(variant=0x15), configuration={})
    rig.item(2)
    rig.station.exchanges.clear()
    assert rig.item(7) == failed("Fail. Skip load, chip ID mismatch", "Skip config load: chip ID mismatch.")
    assert rig.station.exchanges == []
    rig.test.si_result[2].result = ABORT
    assert rig.item(7)[0] == PASS


@pytest.mark.parametrize("name, is_the_decoy", [("panel.xcfg", False), ("é.xcfg", True), ("{}/panel.xcfg", True)])
def test_both_items_look_beside_the_profile_first(rig, tmp_path, monkeypatch, name, is_the_decoy):
    decoy = rig.station.good_configuration | {(7, 0): bytes([1, 2, 3, 4])}
    name = name.format(tmp_path)
    (tmp_path / name).write_bytes(xcfg_file(decoy))
    monkeypatch.chdir(tmp_path)
    assert rig.set(FILES, XCFG=name, MD5_XCFG="").item(7) == passed(f"Pass. Loaded {name}", f"Loaded {name}")
    assert (rig.station.controller.stored == decoy) == is_the_decoy
    assert rig.item(8)[1] == f"Pass. Checksum 0x{checksum(rig.station.controller.stored):06X} match."


@pytest.mark.parametrize("name", ["missing.xcfg", "."])
def test_a_configuration_file_that_is_not_found_fails_both_items_before_any_command(rig, name):
    rig.set(FILES, XCFG=name).station.exchanges.clear()
    assert rig.item(7) == failed(f"Fail. Cannot load {name}", f"Cannot load {name}")
    assert rig.item(8) == failed("Fail. xcfg not found", f"xcfg not found: {name}")
    assert rig.station.exchanges == []


def test_a_profile_that_names_no_configuration_loads_and_compares_none(rig):
    rig.set(FILES, XCFG="")
    assert (rig.item(7), rig.item(8)) == (NOT_APPLICABLE, NO_CHECKSUM)


def test_a_load_that_fails_halfway_is_not_stored(rig_up):
    rig = rig_up(configuration={})
    station = rig.station
    before = dict(station.controller.stored)
    rig.agent.backup = rig.agent.reset = lambda: pytest.fail("the item went on")
    station.inject(Refused(), when=station.writes(100), times=math.inf)
    assert rig.item(7) == failed("Fail. Cannot load panel.xcfg", "Cannot load panel.xcfg")
    assert station.controller.stored == before


def layout(av):
    """The charge time, and where each screen and key array lies and whether it is on."""
    screens = [(s.screen_X_Org, s.screen_Y_Org, s.screen_X_Size, s.screen_Y_Size) for s in av.ScreenList]
    keys = [
        (k.KeyArrayEnable, k.KeyArray_X_Org, k.KeyArray_Y_Org, k.KeyArray_X_Size, k.KeyArray_Y_Size)
        for k in av.KeyArrayList
    ]
    return av.QVR_ChargeTime, screens, keys


# Of the reads after the load, the first of the charge time, and of the layout of the key array and of the screen.
@pytest.mark.parametrize("type_, read, choice", [(8, 1, 0), (15, 1, 1), (15, 1, 4), (100, 2, 8)])
def test_one_changed_reply_after_a_load_leaves_the_layout_and_the_charge_time_as_they_are(rig_up, type_, read, choice):
    undisturbed = rig_up(configuration={}).started()
    undisturbed.item(7)
    rig = rig_up(configuration={}).started()
    rig.station.inject(Changed(choice), at=read, when=rig.station.reads(type_))
    assert rig.item(7) == passed("Pass. Loaded panel.xcfg", "Loaded panel.xcfg")
    assert layout(rig.av) == layout(undisturbed.av)


def test_a_charge_time_changed_in_both_reads_after_a_load_fails_it(rig_up):
    rig = rig_up(configuration={}).started()
    for read, mask in [(1, 0x04), (3, 0x10)]:  # the chip profile, and its second read after the direct one
        rig.station.inject(Changed(0, mask), at=read, when=rig.station.reads(8))
    assert rig.item(7) == failed("Fail. Cannot read chip after load", "Cannot read the chip after loading panel.xcfg")


def test_a_chip_that_cannot_be_read_after_a_load_fails_it(rig_up):
    rig = rig_up(configuration={}).started()
    rig.agent.get_chip_profile = lambda: False
    assert rig.item(7) == failed("Fail. Cannot read chip after load", "Cannot read the chip after loading panel.xcfg")


def test_worn_storage_fails_the_checksum(rig_up):
    rig = rig_up(configuration={}, defects=Defects(storage_worn=True))
    assert rig.item(7)[0] == PASS
    assert rig.item(8) == checksum_mismatch(f"{checksum(rig.station.controller.stored):06X}", "3391DA")


def test_the_digest_of_the_file_is_compared_first_in_upper_case(rig):
    digest = hashlib.md5((EXAMPLES / "panel.xcfg").read_bytes()).hexdigest()
    assert rig.set(FILES, MD5_XCFG=f" {digest} ").item(8) == CHECKSUM_MATCH
    rig.set(FILES, MD5_XCFG=" abc ").station.exchanges.clear()
    assert rig.item(8) == failed("Fail. xcfg MD5 mismatch", f"xcfg MD5 {digest.upper()} != ABC")
    assert rig.station.exchanges == []


@pytest.mark.parametrize(
    "content, record",
    [
        (b"\xff\xfe\r\nCHECKSUM=0x00003391da ; stored\r\n", CHECKSUM_MATCH),
        (b"CHECKSUM_DEVICE_12=0x2a\nCHECKSUM=0x3391DA", checksum_mismatch("3391DA", "00002A")),
        (b"CHECKSUM=0x00", checksum_mismatch("3391DA", "000000")),
        (b"CHECKSUM=0x100000000003391DA", checksum_mismatch("3391DA", "100000000003391DA")),  # beyond 64 bits
        (b" CHECKSUM=0x1\nchecksum=0x1\nCHECKSUM = 0x1\nCHECKSUM=0X1\n;\rCHECKSUM=0x1\nCHECKSUM=0x", NO_CHECKSUM),
    ],
)
def test_the_first_checksum_line_of_the_file_counts(rig, tmp_path, content, record):
    (tmp_path / "some.xcfg").write_bytes(content)
    assert rig.set(FILES, XCFG=tmp_path / "some.xcfg", MD5_XCFG="").item(8) == record


# User data: the chip holds 34 12 4B 45 53 54 4F 31, and the profile expects the last six.


@pytest.mark.parametrize(
    "settings, record",
    [
        ({}, PASSED),
        ({"StartByte": 3, "NumberByte": 4, "TestData": "0x54  4f"}, PASSED),
        ({"TestData": " "}, PASSED),
        ({"TestData": "FF", "IsCheckData": False}, PASSED),
        ({"NumberByte": 7}, T38_MISMATCH),
        ({"TestDataStart": 2**62}, T38_MISMATCH),
        ({"TestData": "4B,45"}, T38_MISMATCH),
        ({"TestData": "31", "TestDataStart": -1}, T38_MISMATCH),
        ({"TestData": "", "TestDataStart": -1}, T38_MISMATCH),
        ({"NumberByte": 65, "IsCheckData": False}, failed("Fail. Cannot read T38")),
    ],
)
def test_user_data_is_compared_within_the_block_read(rig, settings, record):
    assert rig.set("CHIP_T38UserData", **settings).item(11) == record


def test_wrong_or_missing_user_data_fails(rig_up, rig):
    rig.station.controller.poke(38, 7, b"2")
    assert rig.item(11) == T38_MISMATCH
    assert rig_up(chip=Chip(lacks=(38,))).item(11) == failed("Fail. Cannot read T38")


def test_stale_user_data_that_one_changed_reply_would_match_still_fails(rig):
    rig.station.controller.poke(38, 7, b"0")
    rig.station.inject(Changed(7, 0x01), when=rig.station.reads(38))
    assert rig.item(11) == T38_MISMATCH


def test_test_data_that_is_no_byte_is_an_error(rig):
    with pytest.raises(ValueError):
        rig.set("CHIP_T38UserData", TestData="100").item(11)
    assert rig.heard == []
