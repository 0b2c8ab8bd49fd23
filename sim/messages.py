"""What each object reports: the bytes of a message behind its report id."""

import struct

from sim.defects import SelfTestFault

RESET, CALIBRATING = 0x80, 0x10
START_SELF_TEST = {25: 0xFE, 10: 0x3E}

# Bit 0x80 says that a finger is on the glass.
_T100_STATUS = {"down": 0x94, "move": 0x91, "up": 0x15}
_T9_STATUS = {"down": 0xC0, "move": 0x90, "up": 0x20}
_NOISE_POSITION = {72: 3, 62: 5}


def status(flags, checksum):
    return bytes([flags]) + checksum.to_bytes(3, "little")


def self_test_results(object_type, faults, faulty_pin):
    """A message for each fault, or the one that says that all is well."""
    results = []
    for fault in faults:
        t25_code, t10_code = fault.value
        detail = faulty_pin if fault is SelfTestFault.PIN else 0
        results.append(bytes([t25_code, detail] if object_type == 25 else [0x32, t10_code, detail]))
    return results or [b"\xfe" if object_type == 25 else b"\x31\x3e"]


def noise(object_type, level):
    return bytes(_NOISE_POSITION[object_type]) + bytes([level])


def t100_touch(touch, settings):
    """`settings` are the bytes of the screen's instance, which hold the range of each axis."""
    x_range, y_range = (int.from_bytes(settings[at : at + 2], "little") or 1023 for at in (13, 24))
    return struct.pack("<BHH", _T100_STATUS[touch.event], round(touch.x * x_range), round(touch.y * y_range))


def t9_touch(touch):
    x, y = round(touch.x * 0xFFF), round(touch.y * 0xFFF)
    return bytes([_T9_STATUS[touch.event], x >> 4, y >> 4, (x & 0xF) << 4 | y & 0xF])
