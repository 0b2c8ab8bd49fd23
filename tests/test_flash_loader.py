import math
from types import SimpleNamespace
from unittest.mock import Mock

import pytest
from hypothesis import given
from hypothesis import strategies as st
from model.kesto_model.flash_loader import ConfigLoader, FirmwareLoader
from model.kesto_model.object_link import MxtBridge

from sim import FIRMWARE, OLD_FIRMWARE, Canned, Chip, Lost, ObjectEntry, Raised, Refused, Short
from sim import firmware_file, firmware_frames, xcfg_file
from support import pauses

SAVED, READ_FAILED = (True, "Config saved"), (False, "Config read failed")
LOADED, LOAD_FAILED = (True, "Configuration loaded"), (False, "Configuration load failed")
FLASHED, BOARD_FLASHED = (True, "Downloading firmware completed"), (True, "Downloading firmware update... DONE!")
NO_BOOTLOADER, FLASH_FAILED = (False, "Enter bootloader failed"), (False, "Firmware upgrade failed")
FILE_ERROR = (False, "File Error")

BACKUP, RESET = (1, 0x55), (0, 1)  # As `commands` lists them.
FAULTS = [Refused(), Lost(), Short()]
T7 = "[OBJECT_T7 INSTANCE 0]\n"  # The station's T7 holds 32, 10, 50, 0.


def connected(station):
    bridge = MxtBridge()
    assert bridge.connect(station.port)
    station.exchanges.clear()
    return bridge


def commands(station):
    """The (offset, value) of each one-byte write into the command processor."""
    start, is_write = station.controller.address(6), station.writes(6)
    requests = [exchange.request for exchange in station.exchanges if is_write(exchange)]
    return [(int.from_bytes(request[3:5], "little") - start, request[5]) for request in requests if len(request) == 6]


def altered(configuration):
    """A configuration that differs from the given one in every byte but the self test's command, which clears itself."""
    return {
        key: bytes(byte if (key[0], offset) == (25, 1) else byte ^ 0x40 for offset, byte in enumerate(data))
        for key, data in configuration.items()
    }


@pytest.fixture
def file(tmp_path):
    """Puts text or bytes into a file, and returns its path."""

    def holding(content):
        path = tmp_path / "Prüfling 面板.dat"
        path.write_bytes(content.encode() if isinstance(content, str) else content)
        return path

    return holding


@pytest.fixture
def loader(station):
    return ConfigLoader(bridge=connected(station))


# Saving a configuration.


def test_a_saved_file_has_a_line_for_each_byte_of_each_instance_in_table_order(plug, file):
    # The second entry of T47 is read at the addresses of the first, which has no second instance.
    objects = ObjectEntry(47, 2), ObjectEntry(18, 1, instances=2), ObjectEntry(47, 1, instances=2)
    station = plug(chip=Chip(lacks=(37, 44, 5, 6, 38, 7, 8, 15, 25, 56, 72, 100), extra_objects=objects))
    station.controller.poke(47, 0, [255, 23, 0, 9])
    path = file("old")
    assert ConfigLoader(connected(station)).save(path=path) == SAVED
    assert path.read_bytes().decode().split("\r\n") == [
        *["[COMMENTS]", "Saved by: Vexlo", "", "[VERSION_INFO_HEADER]"],
        *["FAMILY_ID=166", "VARIANT=20", "VERSION=32", "BUILD=170"],
        *["[OBJECT_T47 INSTANCE 0]", "0 1 BYTE[0]=255", "1 1 BYTE[1]=23"],
        *["[OBJECT_T18 INSTANCE 0]", "0 1 BYTE[0]=0", "[OBJECT_T18 INSTANCE 1]", "0 1 BYTE[0]=9"],
        *["[OBJECT_T47 INSTANCE 0]", "0 1 BYTE[0]=255"],
    ]
    assert list(path.parent.iterdir()) == [path]


def test_a_bridge_that_never_connected_saves_only_the_header(file):
    path = file("")
    assert ConfigLoader(MxtBridge()).save(str(path)) == SAVED
    assert path.read_bytes().endswith(b"[VERSION_INFO_HEADER]\r\nFAMILY_ID=0\r\nVARIANT=0\r\nVERSION=0\r\nBUILD=0")


@pytest.mark.parametrize("fault", FAULTS, ids=repr)
@pytest.mark.parametrize("type_, chunk", [(6, 0), (38, 0), (38, 1), (100, 1)])
def test_a_configuration_with_a_hole_is_not_saved(station, loader, file, fault, type_, chunk):
    path = file("old")
    station.inject(fault, at=chunk, when=station.reads(type_))
    assert loader.save(path) == READ_FAILED
    assert path.read_text() == "old"


@pytest.mark.parametrize("type_", [5, 37, 44, 144])
def test_an_object_without_configuration_is_left_out_when_it_fails(plug, file, type_):
    station = plug(chip=Chip(count_object=144 if type_ == 144 else 44))
    loader, path, header = ConfigLoader(connected(station)), file(""), f"[OBJECT_T{type_} INSTANCE 0]"
    assert loader.save(path) == SAVED and header in path.read_text()

    for access in station.reads, station.writes:
        station.controller.poke(7, 0, [99])
        station.inject(Refused(), when=access(type_))
        assert loader.load(path, keep=True) == LOADED
        assert station.controller.stored == station.good_configuration

    station.inject(Short(), when=station.reads(type_))
    assert loader.save(path) == SAVED
    assert header not in path.read_text() and "[OBJECT_T100 INSTANCE 0]" in path.read_text()


def test_a_failed_write_keeps_the_old_file_and_leaves_no_other(loader, file):
    resource = pytest.importorskip("resource")
    path, limits = file("old"), resource.getrlimit(resource.RLIMIT_FSIZE)
    resource.setrlimit(resource.RLIMIT_FSIZE, (100, limits[1]))  # As on a disk that fills up.
    try:
        with pytest.raises(OSError):
            loader.save(path)
    finally:
        resource.setrlimit(resource.RLIMIT_FSIZE, limits)
    assert path.read_text() == "old"
    assert list(path.parent.iterdir()) == [path]


def test_errors_of_a_save_reach_the_caller(station, loader, file):
    path = file("old")
    with pytest.raises(FileNotFoundError):
        loader.save(path.parent / "absent" / "saved.xcfg")
    station.inject(Raised(KeyboardInterrupt()), when=station.reads(100))
    with pytest.raises(KeyboardInterrupt):
        loader.save(path)
    assert path.read_text() == "old"


# Reading an xcfg file.


@pytest.mark.parametrize(
    "text, t7",
    [
        # Fields.
        (T7 + "1 1 A=256\n2 1 B=-1", [32, 0, 255, 0]),
        (T7 + "0 2 A=4660\n2 2 B=-2", [0x34, 0x12, 0xFE, 0xFF]),
        (T7 + "0 4 A=258", [2, 1, 0, 0]),
        (T7 + "0 4 A=-1", [255] * 4),
        (T7 + "3 2 A=1\n1 4 B=1\n0 3 C=1\n2 0 D=1\n4 1 E=1", [32, 10, 50, 0]),
        (T7 + "0 2 A=257\n1 1 B=7", [1, 7, 50, 0]),
        (T7 + "1 1 A=1\n0 2 B=514\n1 1 A=7", [2, 2, 50, 0]),  # A repeated offset keeps its first place.
        (T7 + "0 2 A=257\n0 1 A=7", [7, 10, 50, 0]),
        (T7 + " \t0\t 1  A=1=2=x trailing=3\n1 1 B=5.9", [2, 5, 50, 0]),
        (T7 + "0 1 =1\n0 1 A\n0 1 A=\n0 1 A= 1\n0 1 A B=1\nx 0 1 A=1\n-1 1 A=1\n3 1 A=1", [32, 10, 50, 1]),
        (T7 + f"{2**64} 1 A=1\n{2**63 - 1} 4 A=1\n0 {2**64 + 1} A=1\n3 1 A={2**40 + 1}", [32, 10, 50, 1]),
        # Headers.
        ("0 1 A=1\nsee [gen_t8_power 2_t7 \tinstance 0] here\n1 1 B=2", [32, 2, 50, 0]),
        (T7 + "0 1 A=1\n" + T7 + "1 1 B=2", [32, 2, 50, 0]),
        (T7 + "[COMMENTS]\n0 1 A=1\n[T8 INSTANCE 0]\n1 1 B=2\n[A-B_T8 INSTANCE 0]\n2 1 C=3", [1, 2, 3, 0]),
        (T7 + f"0 1 A=1\n[A_T{2**64 + 7} INSTANCE 0]\n1 1 B=2\n[A_T7 INSTANCE {2**64}]\n2 1 C=3", [1, 10, 50, 0]),
        (T7 + "0 1 A=1\n[A_T99 INSTANCE 0]\n1 1 B=2\n[A_T7 INSTANCE 1]\n2 1 C=3", [1, 10, 50, 0]),
        # Line ends and encodings.
        (b"\xef\xbb\xbf[A_T7 INSTANCE 0]\r0 1 A=1\r\n1 1 \xff\xc3=2\n\0\n2 1 C=3\r", [1, 2, 3, 0]),
    ],
)
def test_the_fields_of_a_file_are_laid_over_the_bytes_of_the_chip(station, loader, file, text, t7):
    assert loader.load(file(text)) == LOADED
    assert station.controller.stored == station.good_configuration | {(7, 0): bytes(t7)}


def test_sections_are_written_whole_in_the_order_of_their_first_headers(station, loader, file):
    t8 = "[OBJECT_T8 INSTANCE 0]\n"
    assert loader.load(file(t8 + "0 1 A=1\n" + T7 + "0 1 A=2\n[A_T56 INSTANCE 0]\n" + t8 + "1 1 A=3")) == LOADED
    written = [exchange.request[5:] for exchange in station.exchanges if exchange.request[2] == 0]
    assert written == [bytes([40, 3] + [0] * 8), bytes([2, 10, 50, 0]), b"\x55", b"\x01"]


LONG_LINES = {
    "letters": ("[", "A"),
    "brackets": ("", "["),
    "types": ("[", "_T1 "),
    "near headers": ("", "[_T1 INSTANCE 1"),
    "type digits": ("[_T", "1"),
    "gap": ("[A_T1", " "),
    "blanks": ("", " "),
    "digits": ("", "1"),
    "numbers": ("", "1 "),
    "name": ("1 1 ", "="),
    "value": ("9 1 A=", "1"),
}


@pytest.mark.parametrize("start, repeated", LONG_LINES.values(), ids=LONG_LINES)
def test_a_line_of_a_megabyte_is_read(station, loader, file, start, repeated):
    line = start + repeated * (2**20 // len(repeated))
    assert loader.load(file(f"{T7}{line}\n0 1 {'N' * 2**20}=77")) == LOADED
    assert station.controller.stored[7, 0] == bytes([77, 10, 50, 0])


NUMBERS = st.sampled_from([0, 1, 2, 3, 4, 7, 59, 100, -1, 2**31, 2**63 - 1, -(2**63), 2**63, 10**30])
XCFG_LINES = st.one_of(
    st.tuples(NUMBERS, NUMBERS).map(lambda numbers: b"[A_T%d INSTANCE %d]" % numbers),
    st.tuples(NUMBERS, NUMBERS, NUMBERS).map(lambda numbers: b"%d %d A=%d" % numbers),
    st.binary(max_size=20),
)


@given(lines=st.lists(XCFG_LINES, max_size=30))
def test_no_configuration_file_reaches_an_object_that_it_does_not_name(station, loader, file, lines):
    assert loader.load(file(b"\n".join([T7.encode(), *lines]))) in (LOADED, FILE_ERROR)
    changed = {key for key, data in station.controller.stored.items() if data != station.good_configuration[key]}
    assert changed <= {(7, 0), (100, 0)}


# Loading a configuration.


def test_a_saved_configuration_comes_back_byte_for_byte_after_a_power_cycle(station, loader, file, tmp_path):
    saved, changed = tmp_path / "saved.xcfg", altered(station.good_configuration)
    assert loader.save(saved) == SAVED
    for path, expected in (file(xcfg_file(changed)), changed), (saved, station.good_configuration):
        assert loader.load(path) == LOADED
        station.power_cycle()
        assert station.controller.working == expected


@pytest.mark.parametrize(
    "options, sent, waited",
    [({}, [BACKUP, RESET], [1.0]), ({"verify": True}, [BACKUP, RESET], [1.0]), ({"keep": True}, [BACKUP], [])],
)
@pytest.mark.parametrize(
    "header, result, accesses",
    [(T7, LOADED, 2), ("[A_T99 INSTANCE 0]\n", FILE_ERROR, 0), ("[A_T7 INSTANCE 1]\n", FILE_ERROR, 0)],
)
def test_a_load_ends_with_a_backup_and_a_reset_unless_kept(
    station, loader, file, clock, options, sent, waited, header, result, accesses
):
    assert loader.load(path=file(header + "0 1 A=1"), **options) == result
    assert (commands(station), pauses(clock), len(station.exchanges)) == (sent, waited, accesses + len(sent))


def test_an_unusable_configuration_file_leaves_the_device_alone(station, loader, file, tmp_path):
    for path in tmp_path / "absent", tmp_path, "", "a\0b":
        assert loader.load(path) == FILE_ERROR
    for text in "", "0 1 A=1\n" + T7, T7 + "0 1 A=1\n" + T7:
        assert loader.load(file(text)) == FILE_ERROR
    assert station.exchanges == []


@pytest.mark.parametrize("keep", [False, True])
@pytest.mark.parametrize("access, fault", [("reads", Refused()), ("reads", Short()), ("writes", Refused())])
def test_an_instance_that_fails_ends_the_load_without_a_backup(station, loader, file, clock, access, fault, keep):
    old, new = station.good_configuration, altered(station.good_configuration)
    station.inject(fault, when=getattr(station, access)(7))
    assert loader.load(file(xcfg_file(new)), keep=keep) == LOAD_FAILED
    assert (commands(station), pauses(clock)) == (([], []) if keep else ([RESET], [1.0]))
    assert station.controller.stored == old
    assert station.controller.working == (old | {(38, 0): new[38, 0]} if keep else old)


def test_a_refused_backup_fails_the_load(station, loader, file, clock):
    station.inject(Refused(), when=station.writes(6))
    assert loader.load(file(T7 + "0 1 A=1")) == LOAD_FAILED
    assert (commands(station), pauses(clock)) == ([BACKUP, RESET], [1.0])
    assert station.controller.working == station.good_configuration


@pytest.mark.parametrize("fault", FAULTS, ids=repr)
def test_one_bad_exchange_leaves_the_whole_old_or_the_whole_new_configuration(plug, station, loader, tmp_path, fault):
    path, new = tmp_path / "saved.xcfg", station.good_configuration
    old = altered(new)
    loader.save(path)
    station.exchanges.clear()
    loader.load(path)

    results = set()
    for at in range(len(station.exchanges)):
        victim = plug(configuration=old)
        bridge = connected(victim)
        victim.inject(fault, at)
        result = ConfigLoader(bridge).load(path)
        assert victim.controller.stored in {LOADED: [new], LOAD_FAILED: [old, new]}[result], at
        results.add(result)
    assert results == {LOADED, LOAD_FAILED}


def test_an_error_of_the_transport_ends_the_load_at_once(station, loader, file):
    error = OSError("gone")
    station.inject(Raised(error), when=station.writes(8))
    with pytest.raises(OSError) as raised:
        loader.load(file(xcfg_file(altered(station.good_configuration))))
    assert raised.value is error and commands(station) == []


# Firmware files and the bootloader's protocol, against a bootloader that follows a script.

UNLOCK = b"\xdc\xaa"
FRAME, NEXT_FRAME = b"\x00\x03ABC", b"\x00\x01D"
ACCEPTED, REJECTED = [0x80, 0x02, 0x04], [0x80, 0x02, 0x03]


def scripted(statuses, comes_back=(True,)):
    """A bridge to a bootloader that answers with `statuses`, and then not at all.

    Its `reconnect` gives the next of `comes_back`, and the last one from then on: True opens the firmware's device,
    "bootloader" opens the bootloader's, and False opens nothing.
    """
    replies = [bytes([status]) if isinstance(status, int) else status for status in reversed(statuses)]
    bridge = SimpleNamespace(opened="bootloader", written=[], unread=replies)
    bridge.bootloader_mode = lambda: bridge.opened == "bootloader"
    bridge.boot_read, bridge.boot_write = lambda count: replies.pop() if replies else None, bridge.written.append
    outcomes = iter(comes_back)

    def reconnect():
        bridge.opened = next(outcomes, bridge.opened)
        return bool(bridge.opened)

    bridge.reconnect = Mock(side_effect=reconnect)
    return bridge


def frames_sent(path):
    """What a bootloader that accepts everything gets of a file; None after a "File Error"."""
    bridge = scripted([0x80] + ACCEPTED * 100)
    result = FirmwareLoader(bridge).download(path, bridge.reconnect)
    assert result == (FLASHED if bridge.written else FILE_ERROR)
    return bridge.written or None


FIRMWARE_FILES = {
    "raw": (FRAME + NEXT_FRAME, [FRAME, NEXT_FRAME]),
    "text": (b"0 003\t41 42\r\n43 0001aF\n", [FRAME, b"\x00\x01\xaf"]),
    "raw white space": (b"\x00\x02 \n", [b"\x00\x02 \n"]),
    "longest frame": (b"\xff\xff" + bytes(65535), [b"\xff\xff" + bytes(65535)]),
    "odd digits are raw": (b"0" * (2 + 0x3030) + b"0", [b"0" * (2 + 0x3030)]),
    "zero length": (FRAME + b"\0\0" + NEXT_FRAME, [FRAME]),
    "stray byte": (FRAME + b"\x07", [FRAME]),
    "padding": (FRAME + b"\r\n \t\xff\xff\xff", [FRAME]),
    "long padding": (FRAME + b"\xff" * 70000, [FRAME]),
    "padding in text": (b"0003414243FFFFFF", [FRAME]),
    "cut": (FRAME + NEXT_FRAME[:-1], None),
    "cut text": (b"0003414243 000344", None),
    "cut behind padding": (FRAME + b"\xff\xff\x01", None),
    "cut in a digit pair": (b"0003414243 0", None),
    "byte-order mark": (b"\xef\xbb\xbf0003414243", None),
    "empty": (b"", None),
    "line end": (b"\r\n", None),
    "zero length first": (b"\0\0" + FRAME, None),
}


@pytest.mark.parametrize("content, frames", FIRMWARE_FILES.values(), ids=FIRMWARE_FILES)
def test_a_firmware_file_is_cut_into_frames(clock, file, content, frames):
    assert frames_sent(file(content)) == frames


@given(pieces=st.lists(st.binary(max_size=4) | st.sampled_from([FRAME, b"\0\1", b"\xff", b"00", b"\n"]), max_size=20))
def test_any_firmware_file_gives_whole_frames_or_a_file_error(clock, file, pieces):
    for frame in frames_sent(file(b"".join(pieces))) or []:
        assert int.from_bytes(frame[:2], "big") == len(frame) - 2 > 0


SCRIPTS = {
    "locked": ([0xC5, *ACCEPTED * 2], FLASHED, [UNLOCK, FRAME, NEXT_FRAME], [0.1, 1.0]),
    "unlocked": ([0x9F, *ACCEPTED * 2], FLASHED, [FRAME, NEXT_FRAME], [1.0]),
    "bad image": ([0x40, 0x40, None, *ACCEPTED * 2], FLASHED, [FRAME, NEXT_FRAME], [0.01, 0.01, 1.0]),
    "silent": ([None], NO_BOOTLOADER, [], []),
    "empty status": ([b""], NO_BOOTLOADER, [], []),
    "stays locked": ([0xC0] * 101, FLASH_FAILED, [UNLOCK], [0.1] + [0.01] * 100),
    "check not seen": ([0x80, 0x80, *[0x04] * 11, *ACCEPTED], FLASHED, [FRAME, NEXT_FRAME], [0.01] * 10 + [1.0]),
    "no verdict": ([0x80, 0x80, 0x02, None], FLASH_FAILED, [FRAME], []),
    "four rejections": ([0x80, *REJECTED * 4, *ACCEPTED * 2], FLASHED, [FRAME] * 5 + [NEXT_FRAME], [1.0]),
    "five rejections": ([0x80, *REJECTED * 5], FLASH_FAILED, [FRAME] * 5, []),
    "waiting is no pass": ([0x80, *[0x80, 0x02, 0x84] * 4, 0x80, 0x02, 0xC4], FLASH_FAILED, [FRAME] * 5, []),
    "waiting is no check": ([0x80, 0x82, 0x82, 0x02, 0x04, *ACCEPTED], FLASHED, [FRAME, NEXT_FRAME], [0.01, 1.0]),
}


@pytest.mark.parametrize("statuses, result, written, waited", SCRIPTS.values(), ids=SCRIPTS)
def test_the_statuses_of_the_bootloader_steer_the_download(clock, file, statuses, result, written, waited):
    bridge = scripted(statuses)
    loader = FirmwareLoader(bridge=bridge)
    assert loader.download(enc_path=file(FRAME + NEXT_FRAME), reconnect=bridge.reconnect) == result
    assert (bridge.written, bridge.unread, clock.sleeps) == (written, [], waited)
    assert bridge.reconnect.call_count == (result == FLASHED)


# After the last frame: 1 s for the firmware to start, then a try each second, up to 10 s in all.
RESTARTS = {
    "at once": ((True,), FLASHED, 1),
    "slowly": ((False, False, "bootloader", True), FLASHED, 4),
    "at the last try": ((False,) * 9 + (True,), FLASHED, 10),
    "never": ((False,), FLASH_FAILED, 10),
    "in its bootloader": (("bootloader",), FLASH_FAILED, 10),
}


@pytest.mark.parametrize("comes_back, result, tries", RESTARTS.values(), ids=RESTARTS)
def test_a_download_succeeds_only_once_the_controller_runs_its_firmware(clock, file, comes_back, result, tries):
    bridge = scripted([0x80, *ACCEPTED], comes_back)
    assert FirmwareLoader(bridge).download(file(FRAME), bridge.reconnect) == result
    assert (bridge.reconnect.call_count, clock.sleeps) == (tries, [1.0] * tries)


def test_an_error_of_reconnect_passes_through(clock, file):
    bridge, error = scripted([0x80, *ACCEPTED]), OSError("gone")
    bridge.reconnect.side_effect = error
    with pytest.raises(OSError) as raised:
        FirmwareLoader(bridge).download(file(FRAME), bridge.reconnect)
    assert (raised.value, bridge.reconnect.call_count, clock.sleeps) == (error, 1, [1.0])


# Flashing the simulated station.


@pytest.mark.parametrize("as_text", [False, True])
def test_firmware_is_flashed_with_a_frame_sent_again_after_a_failed_check(plug, clock, file, as_text):
    station, frames = plug(blank=True), firmware_frames()
    station.defects.frame_failures[2] = 1
    bridge = connected(station)
    assert FirmwareLoader(bridge).download(file(firmware_file(as_text=as_text)), bridge.connect) == FLASHED
    assert station.controller.bootloader.frames == [frames[number] for number in (0, 1, 2, 2, 3)]
    assert (station.controller.firmware, bridge.version, bridge.build) == (FIRMWARE, 0x20, 0xAA)
    assert pauses(clock) == [1.5, 0.1, 1.0]


def test_a_controller_that_starts_slowly_is_waited_for(plug, clock, file):
    station = plug(blank=True, chip=Chip(startup_time=2.5))
    clock.now += 2.5
    bridge = connected(station)
    assert FirmwareLoader(bridge).download(file(firmware_file()), bridge.connect) == FLASHED
    assert (station.controller.firmware, bridge.version, pauses(clock)) == (FIRMWARE, 0x20, [1.5, 0.1, 1.0, 1.0, 1.0])


def test_a_failed_download_leaves_the_bootloader_open_for_another(plug, clock, file):
    station, path = plug(blank=True), file(firmware_file())
    loader = FirmwareLoader(connected(station))
    reconnect = Mock(side_effect=loader.bridge.connect)
    station.defects.frame_failures[1] = 5
    assert loader.download(path, reconnect) == FLASH_FAILED
    assert loader.bridge.bootloader_mode() and not reconnect.called

    clock.sleeps.clear()
    assert loader.download(path, reconnect) == FLASHED
    assert (station.controller.firmware, pauses(clock)) == (FIRMWARE, [1.0])


def test_a_bootloader_that_waits_with_0x84_has_not_accepted_frames_that_it_never_got(plug, file):
    station = plug(blank=True, chip=Chip(bootloader_id=0x04))
    loader, frames = FirmwareLoader(connected(station)), firmware_frames()
    station.inject(Refused(), when=lambda exchange: exchange.request[3:] in frames, times=math.inf)
    assert loader.download(file(firmware_file()), Mock()) == FLASH_FAILED
    assert station.controller.firmware == OLD_FIRMWARE


def test_a_controller_that_does_not_enter_its_bootloader_is_not_flashed(station, file):
    loader = FirmwareLoader(connected(station))
    station.inject(Refused())
    assert loader.download(file(firmware_file()), Mock()) == NO_BOOTLOADER
    assert loader.bridge.is_open()


def test_an_unusable_firmware_file_leaves_the_device_alone(station, file, tmp_path):
    loader = FirmwareLoader(connected(station))
    for path in tmp_path / "absent", tmp_path, file(firmware_file()[:-1]):
        assert loader.download(path, Mock()) == loader.download_bridge(path) == FILE_ERROR
    assert station.exchanges == [] and loader.bridge.is_open()


def test_a_board_in_its_bootloader_is_flashed_and_closed(station, clock, file):
    station.bridge.bootloader.start()
    loader = FirmwareLoader(MxtBridge())
    assert loader.download_bridge(enc_path=file(firmware_file(0x0207))) == BOARD_FLASHED
    assert (station.bridge.bootloader.firmware, pauses(clock), loader.bridge.is_open()) == (0x0207, [0.1, 1.0], False)


def test_the_board_is_closed_however_its_download_fails(station, file):
    loader, path = FirmwareLoader(connected(station)), file(firmware_file())
    assert (loader.download_bridge(path), loader.bridge.is_open(), station.exchanges) == (NO_BOOTLOADER, False, [])

    station.bridge.bootloader.start()
    station.inject(Canned(b"\0\1"))
    assert (loader.download_bridge(path), loader.bridge.is_open()) == (NO_BOOTLOADER, False)
    station.defects.frame_failures[0] = math.inf
    assert (loader.download_bridge(path), loader.bridge.is_open()) == (FLASH_FAILED, False)

    error = OSError("gone")
    station.inject(Raised(error), at=2)
    with pytest.raises(OSError) as raised:
        loader.download_bridge(path)
    assert raised.value is error and not loader.bridge.is_open()
