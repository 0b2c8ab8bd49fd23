"""Configurations, and the xcfg files that hold them.

A configuration is a dictionary from (object type, instance) to the bytes of that instance.
"""

from sim.chip import ACQUISITION, ENABLED, KEYS, POWER, REPORTING, USER_DATA, ObjectTable
from sim.crc import crc24

CHARGE_TIME = 40
GAIN = 20
TOUCH_THRESHOLD = 45
TOUCH_RANGE = 4095
USER_BYTES = b"\x34\x12KESTO1"  # a product id, then a label


def blank_configuration(chip, panel):
    """What a new chip holds."""
    return {key: bytes(place.size) for key, place in ObjectTable(chip, panel).configurable.items()}


def good_configuration(chip, panel):
    """The configuration with which `chip` drives `panel`. It names every object that holds configuration."""
    settings = {
        (USER_DATA, 0): dict(enumerate(USER_BYTES)),
        (POWER, 0): {0: 32, 1: 10, 2: 50},
        (ACQUISITION, 0): {0: CHARGE_TIME},
        (chip.self_test_object, 0): {0: REPORTING},
        (56, 0): {0: ENABLED},
        (62, 0): {0: REPORTING},
        (72, 0): {0: ENABLED},
    }
    for number, area in enumerate(panel.screens):
        settings[100, number] = _screen_settings(area)
        settings[9, number] = dict(enumerate([REPORTING, *area, 0, GAIN, TOUCH_THRESHOLD]))
    for number, area in enumerate(panel.keys):
        settings[KEYS, number] = dict(enumerate([REPORTING, *area, 0, GAIN, TOUCH_THRESHOLD]))
    return {
        key: bytes(settings.get(key, {}).get(offset, 0) for offset in range(len(blank)))
        for key, blank in blank_configuration(chip, panel).items()
    }


def _screen_settings(area):
    high, low = divmod(TOUCH_RANGE, 256)
    x_axis = {8: area.x, 9: area.x_size, 13: low, 14: high}
    y_axis = {19: area.y, 20: area.y_size, 24: low, 25: high}
    return {0: 0x80 | REPORTING, **x_axis, **y_axis, 28: GAIN, 29: GAIN, 30: TOUCH_THRESHOLD, 42: 0x01}


def checksum(configuration):
    """What a controller reports once it has stored `configuration`. User data is no part of it."""
    return crc24(b"".join(data for (type_, _), data in sorted(configuration.items()) if type_ != USER_DATA))


def xcfg_file(configuration):
    """The bytes of an xcfg file that names every byte of `configuration`, and its checksum."""
    lines = ["[VERSION_INFO_HEADER]", f"CHECKSUM=0x{checksum(configuration):06X}"]
    for (type_, instance), data in configuration.items():
        lines.append(f"[OBJECT_T{type_} INSTANCE {instance}]")
        lines += [f"{offset} 1 BYTE[{offset}]={value}" for offset, value in enumerate(data)]
    return "".join(line + "\r\n" for line in lines).encode()
