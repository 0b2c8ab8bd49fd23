"""What kind of controller a station has, and the object table that follows from it."""

from dataclasses import dataclass
from typing import NamedTuple

from sim.crc import with_crc

FIRMWARE = 0x20AA
OLD_FIRMWARE = 0x10AB

MESSAGES, COMMANDS, POWER, ACQUISITION, KEYS, DIAGNOSTICS, USER_DATA = 5, 6, 7, 8, 15, 37, 38
MESSAGE_COUNTS = (44, 144)
# These are windows and commands; every other object holds configuration.
VOLATILE = (DIAGNOSTICS, *MESSAGE_COUNTS, MESSAGES, COMMANDS)

# The two lowest bits of byte 0 of most objects.
ENABLED, REPORTING = 0x01, 0x03


class ObjectEntry(NamedTuple):
    """One row of an object table, before it is given an address."""

    type: int
    size: int
    instances: int = 1
    report_ids: int = 0


@dataclass(frozen=True)
class Chip:
    """A kind of controller. Its matrix and its numbers of screens and key arrays are those of its panel."""

    family: int = 0xA6
    variant: int = 0x14
    firmware: int | None = FIRMWARE  # version byte above build byte; without any, the chip starts in its bootloader
    address: int = 0x4A  # on the I2C bus
    touch_object: int = 100  # or 9
    self_test_object: int = 25  # or 10, which comes with T11 and T12
    noise_object: int = 72  # or 62
    count_object: int = 44  # or 144
    lacks: tuple[int, ...] = ()  # standard objects that it does not have
    extra_objects: tuple[ObjectEntry, ...] = ()  # at the end of the table
    bootloader_id: int = 0x0A  # the low bits of the bootloader's status while it waits
    startup_time: float = 0.0  # seconds without an answer after a reset
    page_time: float = 0.0  # seconds until a diagnostic page is ready


class Instance(NamedTuple):
    """Where one instance of an object lies, and the first of its report ids (0 when it has none)."""

    address: int
    size: int
    report_id: int


class ObjectTable:
    """The objects of `chip` on `panel`, laid out behind the information block: the volatile ones come first."""

    def __init__(self, chip, panel):
        entries = _entries(chip, panel)
        self._ids = bytes([chip.family, chip.variant])
        self._layout = bytes([panel.x_lines, panel.y_lines, len(entries)])
        self.instances = {}  # by (type, instance number)
        address, report_id = 7 + 6 * len(entries) + 3, 1
        for type_, size, instances, report_ids in entries:
            self._layout += bytes([type_, address & 0xFF, address >> 8, size - 1, instances - 1, report_ids])
            for number in range(instances):
                self.instances.setdefault((type_, number), Instance(address, size, report_id if report_ids else 0))
                address += size
                report_id += report_ids
        self.end = address
        self.configurable = {key: place for key, place in self.instances.items() if key[0] not in VOLATILE}

    def find(self, type_, instance=0):
        """The `Instance`, or None when the chip has none such."""
        return self.instances.get((type_, instance))

    def information_block(self, firmware):
        return with_crc(self._ids + firmware.to_bytes(2, "big") + self._layout)


def _entries(chip, panel):
    self_test_limits = [ObjectEntry(11, 8), ObjectEntry(12, 8)] if chip.self_test_object == 10 else []
    entries = [
        ObjectEntry(DIAGNOSTICS, 130),
        ObjectEntry(chip.count_object, 1),
        ObjectEntry(MESSAGES, 11),
        ObjectEntry(COMMANDS, 6, report_ids=1),
        ObjectEntry(USER_DATA, 64),
        ObjectEntry(POWER, 4),
        ObjectEntry(ACQUISITION, 10),
        ObjectEntry(KEYS, 11, len(panel.keys), report_ids=1),
        ObjectEntry(chip.self_test_object, 16, report_ids=1),
        *self_test_limits,
        ObjectEntry(56, 8, report_ids=1),
        ObjectEntry(chip.noise_object, 12, report_ids=1),
        ObjectEntry(chip.touch_object, 60, len(panel.screens), report_ids=12),
    ]
    return [entry for entry in entries if entry.instances and entry.type not in chip.lacks] + list(chip.extra_objects)
