"""Firmware images for the simulated bootloaders.

A frame is its length, then its number, the number of frames in the image and the firmware version (all four 16 bits,
high byte first), then code, then a checksum over everything before it.
"""

import random
import struct

from sim.chip import FIRMWARE
from sim.crc import with_crc

_HEAD = struct.Struct(">4H")
_CRC_SIZE = 3


def firmware_frames(version=FIRMWARE, count=4, code_size=32):
    """The frames of an image, each as it is sent: with its length in front."""
    code = random.Random(version)
    length = _HEAD.size - 2 + code_size + _CRC_SIZE
    return [with_crc(_HEAD.pack(length, number, count, version) + code.randbytes(code_size)) for number in range(count)]


def firmware_file(version=FIRMWARE, count=4, code_size=32, as_text=False):
    """The bytes of a firmware file: raw, or hexadecimal text with a frame on each line."""
    frames = firmware_frames(version, count, code_size)
    return "".join(frame.hex().upper() + "\r\n" for frame in frames).encode() if as_text else b"".join(frames)


def check_frame(frame):
    """(number, count, version) of an intact frame, else None."""
    if len(frame) < _HEAD.size + _CRC_SIZE or with_crc(frame[:-_CRC_SIZE]) != frame:
        return None
    length, *fields = _HEAD.unpack_from(frame)
    return tuple(fields) if length == len(frame) - 2 else None
