import contextlib
import math
import struct
import threading
import time
from concurrent.futures import ThreadPoolExecutor

import pytest
from hypothesis import given
from hypothesis import strategies as st
from model.kesto_model import object_link as link
from model.kesto_model.object_link import MxtBridge, MxtObject

from sim import BOARD_5055, NO_BRIDGE, USB5030, Board, Chip, Defects, ObjectEntry, Panel, Station
from sim import Canned, Garbled, Lost, Raised, Refused, Short
from sim import checksum, firmware_frames
from sim.crc import crc24, with_crc
from support import pauses, published_fields, typed

hex_ = bytes.fromhex
NO_FRAME = (None, 0, 0)


class ScriptedPipe:
    """A transport that lists `entries` and gives `replies` in turn, then none. It notes every call on it."""

    vid, pid, product, in_len, out_len = 0x03EB, 0x2118, None, 64, 64

    def __init__(self, *replies, entries=(), opens=True, takes_reports=True):
        self.replies, self.entries, self.opens, self.takes_reports = iter(replies), list(entries), opens, takes_reports
        self.calls, self.opened = [], []

    def enumerate(self, *, vid):
        return self.entries if vid == 0x03EB else []

    def open(self, entry):
        self.opened.append(entry)
        return self.opens

    def close(self):
        self.calls.append("close")

    def is_open(self):
        return True

    def write(self, report_id, data, timeout_ms):
        self.calls.append((report_id, bytes(data).hex(" "), timeout_ms))
        return self.takes_reports

    def read(self, timeout_ms):
        self.calls.append(("read", timeout_ms))
        return next(self.replies, None)


def scripted(*replies, **options):
    bridge = MxtBridge()
    bridge.hid = ScriptedPipe(*[hex_(reply) if isinstance(reply, str) else reply for reply in replies], **options)
    bridge._obj_by_type = {6: MxtObject(6, 0x0100, 6, 1, 1), 7: MxtObject(7, 0x0200, 4, 2, 0)}
    return bridge


def entry(path, pid=0x2118, usage_page=1, out_len=64, product=None):
    return {"path": path, "pid": pid, "usage_page": usage_page, "out_len": out_len, "product": product}


def connected(station):
    """A bridge on `station`, with nothing on record and no message waiting."""
    bridge = MxtBridge()
    assert bridge.connect(station.port) is True
    station.exchanges.clear()
    station.controller.messages.clear()
    return bridge


def wire(station):
    return [(exchange.report_id, exchange.request.hex(" ")) for exchange in station.exchanges]


def read_request(address, count, report_id=0):
    return report_id, struct.pack("<BBBH", 0x51, 2, count, address).hex(" ")


def write_request(address, *data):
    return 0, (struct.pack("<BBBH", 0x51, 2 + len(data), 0, address) + bytes(data)).hex(" ")


def selection(address):
    return 0, f"80 30 {address:02x} 00 80 c8 01 c8"


def scan(*addresses):
    return [report for address in addresses for report in (selection(address), (0, "51 00 03"))]


@pytest.fixture
def bridge(station):
    return connected(station)


def test_a_new_bridge_is_closed_and_knows_nothing():
    bridge = MxtBridge()
    zeros = "family_id variant_id version build matrix_x matrix_y bulk_level bridge_gpio selected_addr".split()
    expected = dict.fromkeys(zeros, 0) | {"timeout_ms": 2000, "_reg_report_id": 1, "max_read": 58, "max_write": 58}
    expected |= {"objects": [], "report_id_map": [], "bootloader": False}
    assert typed({name: getattr(bridge, name) for name in expected}) == typed(expected)
    assert (bridge.is_open(), bridge.bootloader_mode(), bridge.connect()) == (False, False, False)
    assert (bridge.read_register(0, 0), bridge.write_register(0, b"")) == (None, False)
    assert (bridge.calibrate(), bridge.enter_bootloader(), bridge.report_id_to_object(1)) == (False, False, (0, 0))
    assert (link.VENDOR_ID, link._BRIDGE_PIDS, link._BOOTLOADER_PIDS) == (0x03EB, (0x6123, 0x2119), (0x211D,))
    modes = "PAGE_UP DELTAS REFS KEY_DELTAS KEY_REFS SELF_SIGNALS SELF_DELTAS SELF_REFS".split()
    assert bytes(getattr(link, f"DIAG_{mode}") for mode in modes) == hex_("01 10 11 17 18 f5 f7 f8")


# Connection


def test_connecting_scans_the_bus_probes_the_report_ids_and_reads_the_information_block(station):
    bridge = MxtBridge()
    assert bridge.connect() is True
    probe = [read_request(0, 7, report_id=1), read_request(0, 7)]
    block = [read_request(0, 7), read_request(0, 58), read_request(58, 7 + 12 * 6 + 3 - 58)]
    assert wire(station) == scan(0x24, 0x25, 0x26, 0x27, 0x4A) + [selection(0x4A)] + probe + block
    assert (bridge.selected_addr, bridge._reg_report_id) == (0x4A, 0)

    bridge.disconnect()
    identity = [bridge.family_id, bridge.variant_id, bridge.version, bridge.build, bridge.matrix_x, bridge.matrix_y]
    assert (bridge.is_open(), identity) == (False, [0xA6, 0x14, 0x20, 0xAA, 10, 8])


def test_a_silent_bus_is_scanned_once_and_still_probed(station):
    station.controller.power_off()
    bridge = MxtBridge()
    bridge.selected_addr = 0x4A
    assert (bridge.connect(), bridge.is_open(), bridge.selected_addr, bridge._reg_report_id) == (False, False, 0, 6)
    probes = [read_request(0, 7, report_id) for report_id in (1, 0, 2, 6)]
    assert wire(station) == scan(0x24, 0x25, 0x26, 0x27, 0x4A, 0x4B) + probes


def test_the_scan_reads_a_reply_even_when_its_report_was_refused():
    bridge = scripted(None, "00", entries=[entry("a")], takes_reports=False)
    bridge.hid.pid = 0x2119
    assert (bridge.connect(), bridge.selected_addr) == (False, 0x24)
    assert bridge.hid.calls.count(("read", 2000)) == 3


@pytest.mark.parametrize(
    "board, address, identity, report_id, chunks",
    [
        (USB5030, 0x25, "vid_03eb&pid_6123", 0, (58, 58)),
        (BOARD_5055, 0, "vid_03eb&pid_212f", 0, (58, 58)),
        (NO_BRIDGE, 0, "vid_03eb&pid_2118 Touch Controller", 1, (58, 58)),
        (Board(0x2119, None, report_size=16), 0x25, "vid_03eb&pid_2119", 0, (13, 10)),
        (Board(0x00AB, "", report_id=6, report_size=7, needs_address=False), 0, "vid_03eb&pid_00ab", 6, (4, 1)),
    ],
)
def test_each_kind_of_board_is_found_and_named(plug, board, address, identity, report_id, chunks):
    station = plug(board=board, chip=Chip(address=0x25))
    bridge = connected(station)
    assert (bridge.selected_addr, bridge.device_identity(), bridge._reg_report_id) == (address, identity, report_id)
    assert (bridge.max_read, bridge.max_write) == chunks
    assert bridge.write_object(38, 0, bytes(range(64)))
    assert station.controller.peek(38) == bridge.read_object(38, 0, 64) == bytes(range(64))


def test_an_interface_too_small_for_a_chunk_is_never_connected(plug):
    plug(board=Board(0x2118, None, report_size=6, needs_address=False))
    bridge = MxtBridge()
    assert (bridge.connect(), bridge.is_open()) == (False, False)


MUTE_BRIDGE = entry("mute", pid=0x6123, usage_page=0xFF00, out_len=0)


@pytest.mark.parametrize(
    "entries, hint, tried",
    [
        ([entry("a", usage_page=0xFF00), entry("b", pid=0x6123), entry("c", pid=0x2119)], "", [1]),
        ([entry("b", pid=0x6123), entry("x&Mi_01", out_len=0)], "mI_01", [1]),
        ([entry("b", pid=0x6123), entry("x&PORT-É")], "port-é", [1]),
        ([entry("p#Ä#Σ", pid=0x6123), entry("x#ä#σ")], "", [0, 1]),
        ([entry("a"), entry("b", pid=0x2119)], "never seen", [1]),
        ([MUTE_BRIDGE, entry("a", usage_page=0xFEFF), entry("b", usage_page=0xFF00)], "", [2]),
        ([MUTE_BRIDGE, entry("a")], "", [1]),
        ([entry("a", out_len=0), MUTE_BRIDGE], "", [0]),
        ([entry("x#q#R"), entry("p#q"), entry("p#Q#r#s", pid=0x6123), entry("p#q#t"), entry("#Q#R")], "", [2, 0, 4]),
        ([entry("p#q#r"), entry("p#q#r")], "", [0, 1]),
        ([entry("p#q"), entry("p#q")], "", [0]),
    ],
)
def test_the_chosen_interface_is_tried_first_and_then_its_siblings(entries, hint, tried):
    bridge = scripted(entries=entries, opens=False)
    assert bridge.connect(port_hint=hint) is False
    assert [id(opened) for opened in bridge.hid.opened] == [id(entries[index]) for index in tried]
    assert bridge.hid.calls == []


def test_an_entry_without_a_path_is_a_key_error():
    with pytest.raises(KeyError):
        scripted(entries=[{"pid": 0x6123}]).connect("port")


@pytest.mark.parametrize(
    "family, count, plausible", [(0, 1, False), (0xFF, 1, False), (1, 0, False), (1, 101, False), (1, 100, True)]
)
def test_only_a_plausible_head_leads_to_the_information_block(family, count, plausible):
    bridge = scripted(bytes([0, 7, family, 1, 2, 3, 4, 5, count]), entries=[entry("a")])
    assert bridge.connect() is False
    assert [call[0] for call in bridge.hid.calls[:-1:2]] == [1] * (1 + plausible) + [0, 2, 6]
    assert bridge.hid.calls[-1] == "close"


def test_a_station_that_was_unplugged_is_not_mistaken_for_its_neighbour(plug):
    neighbour, own = plug(chip=Chip(variant=1)), plug(chip=Chip(variant=2))
    bridge = connected(own)
    own.unplug()
    bridge.disconnect()
    assert (bridge.connect(own.port), bridge.connect(own.port.upper()), neighbour.exchanges) == (False, False, [])

    own.plug_in()
    assert (bridge.connect(own.port), bridge.variant_id) == (True, 2)
    own.unplug()
    for other, hint in [(bridge, "port-99"), (bridge, ""), (MxtBridge(), own.port)]:
        assert (other.connect(hint), other.variant_id) == (True, 1)


# Information block


def test_crc24():
    examples = {"": 0, "01": 0x1, "01 02": 0x201, "01 02 03": 0x401, "00 80" + "00" * 18: 0x80001B}
    assert {data: MxtBridge.crc24(hex_(data)) for data in examples} == examples
    assert {data: crc24(hex_(data)) for data in examples} == examples


def replies_with(block):
    return b"\0\7" + block[:7], b"\0\0" + block


def test_the_object_table_gives_addresses_and_report_ids():
    table = "06 0001 05 00 01   64 3412 81 00 0c   0f 0003 0a 01 01   07 0004 ff ff 00   06 0005 00 00 01"
    bridge = scripted(*replies_with(with_crc(hex_("a6 13 10 aa 18 0e 05" + table))))
    assert bridge._read_info_block() is True
    fields = "type start size instances num_report_ids report_id_start report_id_end".split()
    assert [tuple(getattr(found, name) for name in fields) for found in bridge.objects] == [
        (6, 0x0100, 6, 1, 1, 1, 1),
        (100, 0x1234, 130, 1, 12, 2, 13),
        (15, 0x0300, 11, 2, 1, 14, 15),
        (7, 0x0400, 256, 256, 0, 0, 0),
        (6, 0x0500, 1, 1, 1, 16, 16),
    ]
    assert bridge.report_id_map == [(0, 0), (6, 0), *[(100, 0)] * 12, (15, 0), (15, 1), (6, 0)]
    assert [bridge.report_id_to_object(rid) for rid in (-1, 0, 15, 17)] == [(0, 0), (0, 0), (15, 1), (0, 0)]
    assert [bridge.get_object_address(15, instance) for instance in (-1, 0, 1, 2)] == [-1, 0x0300, 0x030B, -1]

    lookups = bridge.get_object, bridge.has_object, bridge.object_size, bridge.object_instances
    assert [look_up(6) for look_up in (*lookups, bridge.get_object_address)] == [bridge.objects[0], True, 6, 1, 0x0100]
    assert [look_up(9) for look_up in (*lookups, bridge.get_object_address)] == [None, False, 0, 0, -1]


BLOCK = with_crc(hex_("01 02 03 04 05 06 01   26 0001 3f 00 00"))


@pytest.mark.parametrize(
    "replies",
    [
        replies_with(BLOCK[:6]),
        replies_with(BLOCK)[:1],
        replies_with(BLOCK[:-1]),
        replies_with(BLOCK[:-1] + bytes([BLOCK[-1] ^ 0x80])),
        replies_with(bytes(10)),
    ],
    ids=["short head", "no block", "short block", "wrong checksum", "checksum of zero"],
)
def test_a_bad_information_block_leaves_the_last_good_one_in_place(bridge, replies):
    bridge.hid = ScriptedPipe(*replies)
    before = typed(published_fields(bridge))
    assert bridge._read_info_block() is False
    assert typed(published_fields(bridge)) == before


# Single exchanges

ADC_NAMES = "ADC0 ADC1 ADC2 ADC3 ADC4 ADC5 SDA SCL CHG RST VDDIO 3V3 5V USB_IN USB_IN2".split()
ADC_REPLY = hex_("61 08 ee ee") + struct.pack("<15H", *range(0x8234, 0x8234 + 15))

# The call, the report that it sends, a reply that it accepts with its result, and its result without a reply.
EXCHANGES = [
    ("read_register", (0x51234, 2), (1, "51 02 02 34 12"), "00 ee aa bb cc", b"\xaa\xbb", None),
    ("write_register", (0x1234, [0xAA, 0xBB, 0xCC]), (1, "51 05 00 34 12 aa bb cc"), "04", True, False),
    ("read_object", (7, 2, 4, 1), (1, "51 02 04 06 02"), "00 04 01 02 03 04", b"\1\2\3\4", None),
    ("write_object", (7, 5, bytearray(b"\x09"), 1), (1, "51 03 00 09 02 09"), "04", True, False),
    ("t6_command", (4, 0x155), (1, "51 03 00 04 01 55"), "04", True, False),
    ("t6_command", (5, -2), (1, "51 03 00 05 01 fe"), "04", True, False),
    ("reset_chip", (), (1, "51 03 00 00 01 01"), "04", True, False),
    ("reset_chip", (True,), (1, "51 03 00 00 01 a5"), "04", True, False),
    ("backup", (), (1, "51 03 00 01 01 55"), "04", True, False),
    ("backup", (0x33,), (1, "51 03 00 01 01 33"), "04", True, False),
    ("calibrate", (), (1, "51 03 00 02 01 01"), "04", True, False),
    ("report_all", (), (1, "51 03 00 03 01 ff"), "04", True, False),
    ("bulk_command", ([1, 2], 0), (0x61, "01 02"), "ee", b"\xee", None),
    ("bulk_support", (), (0x61, "86 aa 55"), "86 55 aa 02 01 03 01", (0x0102, 0x0103), (0, 0)),
    ("adc_dump", (), (0x61, "61 08"), ADC_REPLY, dict(zip(ADC_NAMES, range(0x8234, 0x9000))), None),
    ("set_power", (2, 300, -1, 0), (0x61, "0b 01 2c ff 00"), "0b", True, False),
    ("set_power", (False, 1, 2, 3), (0x61, "0b 00 01 02 03"), "0b", True, False),
    ("ctrl_power", (0x107, -1), (0x61, "0c 07 ff"), "0c", True, False),
    ("get_gpios", (), (0x61, "84"), "84 01 a0 3f", (1, 0xA0, 0x3F), None),
    ("read_chg", (), (0x61, "82"), "00 00 04", 1, None),
    ("read_chg", (), (0x61, "82"), "82 ff fb", 0, None),
    ("set_gpios", (0x110, -1), (0x61, "88 10 ff"), "ee", True, False),
    ("boot_read", (1,), (0, "51 00 01"), "ee 01 80 41", b"\x80", None),
]


@pytest.mark.parametrize("method, arguments, report, reply, result, failure", EXCHANGES)
def test_a_call_sends_one_report_and_reads_one_reply(method, arguments, report, reply, result, failure):
    answered, unanswered, refused = scripted(reply), scripted(), scripted(reply, takes_reports=False)
    results = [getattr(bridge, method)(*arguments) for bridge in (answered, unanswered, refused)]
    assert typed(results) == typed([result, failure, failure])
    assert answered.hid.calls == unanswered.hid.calls == [(*report, 2000), ("read", 2000)]
    assert refused.hid.calls == [(*report, 2000)]


@pytest.mark.parametrize(
    "method, arguments, replies, result",
    [
        ("read_register", (0, 1), ["", "00", "04 01 aa"], None),
        ("write_register", (0, b"a"), ["", "00 04"], False),
        ("bulk_support", (), ["86 55 aa 02 00 03", "86 aa 55 02 00 03 01", "87 55 aa 02 00 03 01"], (0, 0)),
        ("adc_dump", (), [ADC_REPLY[:33], b"\x61\x09" + ADC_REPLY[2:], b"\x60" + ADC_REPLY[1:]], None),
        ("set_power", (1, 0, 0, 0), ["", "0c"], False),
        ("ctrl_power", (7, 1), ["", "0b"], False),
        ("get_gpios", (), ["84 01 02", "85 01 02 03"], None),
        ("read_chg", (), ["82 04"], None),
        ("set_gpios", (1, 1), [""], False),
        ("boot_read", (1,), [""], None),
        ("boot_read", (1,), ["00", "00 01"], b""),
        ("boot_read", (3,), ["00 01 80"], b"\x80"),
    ],
)
def test_a_reply_that_is_cut_or_wrong_is_not_taken_for_a_whole_one(method, arguments, replies, result):
    for reply in replies:
        assert typed(getattr(scripted(reply), method)(*arguments)) == typed(result), reply


def test_nothing_is_sent_for_no_bytes_or_for_an_instance_that_is_not_there():
    bridge = scripted()
    assert [bridge.read_register(0, 0), bridge.read_register(0, -1), bridge.write_register(0, b"")] == [b"", b"", True]
    assert [bridge.read_object(9, 0, 1), bridge.read_object(7, 0, 1, instance=2)] == [None, None]
    assert [bridge.write_object(9, 0, b"a"), bridge.write_object(7, 0, b"a", instance=-1)] == [False, False]
    assert (bridge.read_one_message(), bridge.get_message_count(), bridge.get_selfcap_raw(0xF8)) == (None, None, None)
    assert (bridge.get_diagnostic_raw(0x11), bridge.hid.calls) == (NO_FRAME, [])


def test_a_bulk_command_may_have_a_time_out_of_its_own():
    bridge = scripted()
    bridge.bulk_command(b"\x01", timeout_ms=50)
    assert bridge.hid.calls == [(0x61, "01", 50), ("read", 50)]
    assert (list(MxtBridge.ADC_NAMES), MxtBridge._BULK_REPORT) == (ADC_NAMES, 0x61)


# Transfers of several chunks


@pytest.fixture
def large_object(plug):
    """A station with 130 counted bytes in T200, a bridge on it, and the address of those bytes."""
    station = plug(chip=Chip(extra_objects=(ObjectEntry(200, 130),)))
    station.controller.poke(200, 0, range(130))
    return station, connected(station), station.controller.address(200)


def test_a_long_transfer_goes_in_chunks(large_object):
    station, bridge, address = large_object
    assert bridge.read_register(address, 130) == bytes(range(130))
    assert bridge.write_register(address, range(100, 217)) is True
    reads = [read_request(address, 58), read_request(address + 58, 58), read_request(address + 116, 14)]
    writes = [write_request(address, *range(100, 158)), write_request(address + 58, *range(158, 216))]
    assert wire(station) == reads + writes + [write_request(address + 116, 216)]
    assert station.controller.peek(200) == bytes([*range(100, 217), *range(117, 130)])


@pytest.mark.parametrize("fault", [Refused(), Lost(), Garbled(), Short(0)])
def test_a_failed_chunk_fails_the_transfer_and_ends_it(large_object, fault):
    station, bridge, address = large_object
    station.inject(fault, at=1)
    assert (bridge.read_register(address, 130), len(station.exchanges)) == (None, 2)
    station.inject(fault, at=1)
    assert (bridge.write_register(address, bytes(130)), len(station.exchanges)) == (False, 4)


@pytest.mark.parametrize("length, received", [(2, 58), (12, 68), (59, 115)])
def test_a_short_reply_ends_the_read_with_a_true_prefix(large_object, length, received):
    station, bridge, address = large_object
    station.inject(Short(length), at=1)
    assert (bridge.read_register(address, 130), len(station.exchanges)) == (bytes(range(received)), 2)


@pytest.mark.parametrize("size", [0, -1])
def test_a_chunk_size_below_one_counts_as_one(station, bridge, size):
    bridge.max_read = bridge.max_write = size
    assert (bridge.write_object(38, 0, b"ab"), bridge.read_object(38, 0, 2), len(station.exchanges)) == (True, b"ab", 4)


# Messages


def message(*data):
    return bytes(data).ljust(10, b"\0")


def test_a_collection_without_a_duration_makes_one_pass_and_keeps_the_wanted_types(station, bridge, clock):
    controller = station.controller
    controller.messages.extend([b"\1\1", b"\2\2", b"\xf0\3", b"\1\4"])
    assert bridge.collect_messages(0, obj_types={6}) == [message(1, 1), message(1, 4)]
    assert bridge.collect_messages(-1) == []
    count, fetch = read_request(controller.address(44), 1), read_request(controller.address(5), 10)
    assert (wire(station), pauses(clock)) == ([count, fetch, fetch, fetch, fetch, count], [])

    controller.messages.extend([b"\1\1", b"\2\2", b"\xf0\3"])
    assert bridge.collect_messages(0, [0, 15]) == [message(2, 2), message(0xF0, 3)]
    assert bridge.read_one_message() is None


@pytest.mark.parametrize("chip", [Chip(), Chip(count_object=144), Chip(lacks=(44,))])
def test_a_collection_polls_for_its_whole_duration(plug, clock, chip):
    station = plug(chip=chip)
    bridge, start = connected(station), clock.now
    station.panel.draw((0, 1), (1, 0), steps=1, duration=0.7)
    touches = ["08 94 0000 ff0f", "08 91 ff0f 0000", "08 15 ff0f 0000"]
    assert bridge.collect_messages(1.0, poll_ms=20) == [message(*hex_(touch)) for touch in touches]
    assert (set(pauses(clock)), 1.0 <= clock.now - start < 1.022) == ({0.02}, True)


def test_a_queue_that_never_empties_is_read_without_a_pause_until_the_time_is_up(station, bridge, clock):
    station.defects.repeats_message = True
    station.controller.post(6, [0x08])
    assert (bridge.collect_messages(0.0995), pauses(clock)) == ([message(1, 0x08)] * 50, [])


@pytest.mark.parametrize("fault", [Lost(), Short(2)])
def test_the_count_comes_from_t144_and_failing_that_from_t44(plug, fault):
    station = plug(chip=Chip(extra_objects=(ObjectEntry(144, 1),)))
    bridge = connected(station)
    station.controller.poke(144, 0, [200])
    station.controller.post(6, [0])
    assert bridge.get_message_count() == 200
    station.inject(fault)
    assert bridge.get_message_count() == 1
    station.inject(fault, times=4)
    assert (bridge.get_message_count(), bridge.collect_messages(0)) == (None, [message(1, 0)])


@pytest.mark.parametrize("fault", [Lost(), Short(2), Short(3), Short()])
def test_a_message_that_is_lost_or_cut_is_no_message_and_the_pass_goes_on(station, bridge, fault):
    station.controller.messages.extend([b"\1\x08", b"\1\x04"])
    station.inject(fault, when=station.reads(5))
    assert bridge.collect_messages(0) == [message(1, 0x04)]


def test_the_checksum_is_that_of_the_last_status_message(station, bridge, clock):
    station.controller.post(6, hex_("00 11 22 33"))
    start = clock.now
    assert bridge.get_config_crc() == checksum(station.good_configuration)
    assert wire(station)[0] == write_request(station.controller.address(6) + 3, 0xFF)
    assert (set(pauses(clock)), 2.0 <= clock.now - start < 2.02) == ({0.01}, True)

    station.inject(Refused())
    station.controller.messages.extend([hex_("01 00 34 12 ab"), hex_("02 00 11 22 33")])
    assert bridge.get_config_crc() == 0xAB1234
    station.defects.mute = True
    assert bridge.get_config_crc() == -1


def test_a_status_message_too_small_for_a_checksum_gives_none(bridge):
    bridge.get_object(5).size = 5
    assert bridge.get_config_crc() == -1


# Diagnostic data


def packed(values):
    return b"".join(value.to_bytes(2, "little", signed=value < 0) for value in values)


def test_a_frame_is_asked_for_polled_for_and_read_page_by_page(plug, clock):
    station = plug(panel=Panel(16, 10), chip=Chip(page_time=0.002))
    frame = connected(station).get_diagnostic_raw(link.DIAG_REFS)
    assert typed(frame) == typed((packed(station.panel.references(40)), 16, 10))
    field, window = station.controller.address(6) + 5, station.controller.address(37)
    reads = [read_request(field, 1)] * 2 + [read_request(window + at, n) for at, n in [(0, 58), (58, 58), (116, 14)]]
    assert wire(station) == [report for ask in (0x11, 1, 1) for report in [write_request(field, ask), *reads]]
    assert pauses(clock) == [0.0005] * 3


def test_the_largest_panel_gives_its_deltas_and_one_page_of_self_capacitance(plug):
    station = plug(panel=Panel(41, 71))
    bridge = connected(station)
    assert bridge.get_diagnostic_raw(link.DIAG_DELTAS) == (
        packed(station.controller.diagnostics.captures[0][1]),
        41,
        71,
    )
    assert bridge.get_selfcap_raw(link.DIAG_SELF_REFS) == packed(station.panel.self_cap_references()[:64])


def test_no_more_than_128_pages_are_read(bridge):
    bridge.matrix_x = bridge.matrix_y = 255
    data, x, y = bridge.get_diagnostic_raw(link.DIAG_REFS)
    assert (len(data), x, y) == (128 * 128, 255, 255)


def test_a_page_that_is_never_ready_is_given_up_after_500_polls(station, bridge, clock):
    station.defects.diagnostics_hang = True
    assert bridge.get_diagnostic_raw(link.DIAG_REFS) == NO_FRAME
    assert (len(station.exchanges), pauses(clock)) == (1 + 500, [0.0005] * 500)


@pytest.mark.parametrize("fault", [Refused(), Lost(), Garbled(), Short()])
def test_a_fault_in_a_poll_is_outlasted_and_any_other_fails_the_frame(station, bridge, fault):
    def with_fault_at(exchange, read, mode):
        station.inject(fault, at=exchange)
        return read(mode)

    # A page is a command, a poll and three reads.
    frames = [with_fault_at(exchange, bridge.get_diagnostic_raw, link.DIAG_REFS) for exchange in range(10)]
    assert frames == [NO_FRAME, (packed(station.panel.references(40)), 10, 8), NO_FRAME, NO_FRAME, NO_FRAME] * 2
    pages = [with_fault_at(exchange, bridge.get_selfcap_raw, link.DIAG_SELF_REFS) for exchange in range(5)]
    assert pages == [None, packed(station.panel.self_cap_references()).ljust(128, b"\0"), None, None, None]


def test_page_headers_are_not_compared(station, bridge):
    station.inject(Garbled(index=2), at=2)
    station.inject(Garbled(index=3), at=7)
    assert bridge.get_diagnostic_raw(link.DIAG_REFS) == (packed(station.panel.references(40)), 10, 8)


@pytest.mark.parametrize(
    "chip, configured, size",
    [
        (Chip(0xA7, 0), [6, 4], (6, 4)),
        (Chip(0xA7, 0), [6, 0], (10, 8)),
        (Chip(0xA7, 0), [0, 4], (10, 8)),
        (Chip(0xA7, 1), [6, 4], (10, 8)),
        (Chip(0xA6, 0), [6, 4], (10, 8)),
        (Chip(0xA7, 0, touch_object=9), [6, 4], (10, 8)),
    ],
)
def test_one_kind_of_chip_has_its_frame_size_in_t100(plug, chip, configured, size):
    station = plug(chip=chip)
    station.controller.poke(chip.touch_object, 40, configured)
    data, x, y = connected(station).get_diagnostic_raw(link.DIAG_REFS)
    assert ((x, y), len(data)) == (size, 2 * math.prod(size))


@pytest.mark.parametrize("fault", [Lost(), Short()])
def test_a_frame_whose_size_cannot_be_read_fails(plug, fault):
    station = plug(chip=Chip(0xA7, 0))
    bridge = connected(station)
    station.inject(fault)
    assert bridge.get_diagnostic_raw(link.DIAG_REFS) == NO_FRAME
    assert wire(station) == [read_request(station.controller.address(100) + 40, 2)]


@pytest.mark.parametrize("lacking", [6, 37])
def test_without_its_objects_no_frame_is_asked_for(plug, lacking):
    station = plug(chip=Chip(lacks=(lacking,)))
    assert (connected(station).get_diagnostic_raw(link.DIAG_REFS), station.exchanges) == (NO_FRAME, [])


# The board's services and the bootloader


def test_the_board_measures_and_switches_the_controller(plug):
    station = plug(defects=Defects(rails={"3V3": 2900}))
    bridge = connected(station)
    assert (bridge.bulk_support(), bridge.adc_dump()["3V3"]) == ((2, 0x013F), 2900)
    assert [bridge.read_chg(), bridge.report_all(), bridge.read_chg()] == [1, True, 0]

    assert bridge.write_object(7, 0, [1]) and bridge.backup() and bridge.write_object(7, 0, [2])
    assert (bridge.set_power(False, 0, 0, 0), bridge.read_object(7, 0, 1)) == (True, None)
    assert (bridge.ctrl_power(7, 1), bridge.read_object(7, 0, 1)) == (True, b"\1")


def test_the_reset_line_is_pulsed_whatever_the_board_answers(station, bridge, clock):
    assert bridge.toggle_reset() is True
    assert (wire(station), pauses(clock)) == ([(0x61, "88 10 00"), (0x61, "88 10 10")], [0.05])
    assert [status[1] for status in bridge.collect_messages(0)] == [0x90, 0x00]
    station.inject(Refused(), times=2)
    assert (bridge.toggle_reset(), len(station.exchanges)) == (True, 2 + 3 + 2)


@pytest.mark.parametrize("takes_reports", [True, False])
def test_the_bootloader_is_written_to_without_a_look_at_the_reply(takes_reports):
    bridge = scripted(takes_reports=takes_reports)
    bridge._reg_report_id = 6
    assert (bridge.enter_bootloader(), bridge.boot_write(b"\xab" * 300)) == (True, takes_reports)
    reports = [(6, "51 03 00 00 01 a5", 2000), (0, "51 2c 00" + " ab" * 300, 2000)]
    assert bridge.hid.calls == reports + [("read", 2000)] * takes_reports


def test_a_bootloader_is_known_by_its_product_id_or_its_name():
    entries = [entry("a"), entry("b", product="My BootLoader"), entry("c", product="Loader"), entry("d", pid=0x211D)]
    bridge = scripted(entries=entries, opens=False)
    assert (bridge.connect_bootloader(), bridge.hid.opened, bridge.hid.calls) == (False, entries[1::2], [])
    for bridge.hid.pid, bridge.hid.product, expected in [(0x211D, None, True), (1, "BOOTLOADER", True), (1, "", False)]:
        assert bridge.bootloader_mode() is expected


def test_firmware_goes_through_the_bootloader_channel(station, bridge):
    def statuses(count):
        return b"".join(bridge.boot_read(1) for _ in range(count)).hex(" ")

    assert (bridge.connect_bootloader(), bridge.enter_bootloader(), bridge.read_register(0, 1)) == (False, True, None)
    assert (bridge.connect_bootloader(), bridge.bootloader_mode(), statuses(1)) == (True, True, "ca")
    first, last = firmware_frames(0x3001, count=2, code_size=300)
    for data, verdict in [(b"\xdc\xaa", "8a"), (first[:-1], "02 03 8a"), (first, "02 04 8a"), (last, "02 04")]:
        assert (bridge.boot_write(data), statuses(len(verdict.split()))) == (True, verdict)
    assert (bridge.connect(station.port), bridge.version, bridge.build) == (True, 0x30, 0x01)


# Whatever the transport does

CALLS = [
    *[(method, arguments) for method, arguments, *_ in EXCHANGES],
    *[(method, ()) for method in "connect _read_info_block get_message_count read_one_message".split()],
    *[(method, ()) for method in "get_config_crc toggle_reset enter_bootloader".split()],
    ("collect_messages", (0.05, {6})),
    ("get_diagnostic_raw", (0x11,)),
    ("get_selfcap_raw", (0xF8,)),
    ("boot_write", (b"ab",)),
]
# It has the second T7 that some of the calls name, and its frame size takes an exchange.
CHIP = Chip(0xA7, 0, lacks=(7,), extra_objects=(ObjectEntry(7, 4, instances=2),))


@pytest.mark.parametrize("error", [OSError("gone"), KeyboardInterrupt()])
def test_an_exception_of_the_transport_reaches_the_caller_as_the_same_object(plug, error):
    for method, arguments in CALLS:
        station = plug(chip=CHIP)
        bridge = connected(station)
        station.inject(Raised(error, in_read=method != "enter_bootloader"))
        with pytest.raises(type(error)) as raised:
            getattr(bridge, method)(*arguments)
        assert raised.value is error
        station.unplug()


REPLIES = st.none() | st.builds(
    bytes.__add__, st.sampled_from([b"", b"\0", b"\0\0\0", b"\4", b"\x61\x08", b"\x86\x55\xaa"]), st.binary(max_size=70)
)


@given(
    st.lists(st.tuples(st.integers(0, 2) | st.integers(0, 20), REPLIES), max_size=8), st.sampled_from([1, 3, math.inf])
)
def test_no_reply_crashes_or_hangs_a_call(clock, spoiled, times):
    for method, arguments in CALLS:
        with Station(chip=CHIP) as station:
            bridge = connected(station)
            for exchange, reply in spoiled:
                station.inject(Canned(reply), at=exchange, times=times)
            getattr(bridge, method)(*arguments)


@given(
    st.binary(min_size=6, max_size=6),
    st.lists(st.tuples(st.sampled_from([5, 6, 37, 44, 100]), st.binary(min_size=5, max_size=5))),
)
def test_no_object_table_crashes_or_hangs_a_call(station, identity, objects):
    table = b"".join(bytes([type_]) + rest for type_, rest in objects[:8])
    station.power_cycle()
    bridge = connected(station)
    real, bridge.hid = bridge.hid, ScriptedPipe(*replies_with(with_crc(identity + bytes([len(table) // 6]) + table)))
    bridge._read_info_block()
    bridge.hid = real
    bridge.get_diagnostic_raw(0x11), bridge.get_selfcap_raw(0xF8), bridge.collect_messages(0.01)


def test_other_threads_run_while_the_link_waits(monkeypatch):
    """Eight links meet in the middle of each exchange, which only eight threads that all run can do."""
    everyone = threading.Barrier(8, timeout=60)
    monkeypatch.setattr(time, "sleep", lambda _: everyone.wait())

    def read_frame(station):
        bridge = connected(station)
        return bridge.toggle_reset() and bridge.get_diagnostic_raw(link.DIAG_REFS)[0]

    with contextlib.ExitStack() as stack, ThreadPoolExecutor(8) as threads:
        stations = [stack.enter_context(Station(f"port-{seed}", panel=Panel(seed=seed))) for seed in range(8)]
        assert list(threads.map(read_frame, stations)) == [packed(each.panel.references(40)) for each in stations]
