"""The controller's diagnostic data, which it hands out a page at a time."""

import struct
from typing import NamedTuple

PAGE_UP = 0x01
DELTAS, REFERENCES, KEY_DELTAS, KEY_REFERENCES = 0x10, 0x11, 0x17, 0x18
SELF_SIGNALS, SELF_DELTAS, SELF_REFERENCES = 0xF5, 0xF7, 0xF8


class Capture(NamedTuple):
    mode: int
    values: list[int]


class Diagnostics:
    """A mode measures the panel once; the pages that follow are all of that measurement."""

    def __init__(self, panel):
        self.captures = []  # every measurement so far
        self._panel = panel
        self.restart()

    def restart(self):
        self._mode, self._page, self._data = 0, 0, b""

    def page(self, command, charge_time, size):
        """The `size` bytes of T37 after `command`."""
        if command == PAGE_UP:
            self._page += 1
        else:
            values = self._measure(command, charge_time)
            self.captures.append(Capture(command, values))
            self._mode, self._page = command, 0
            self._data = struct.pack(f"<{len(values)}H", *[value & 0xFFFF for value in values])
        start = self._page * (size - 2)
        return (bytes([self._mode, self._page & 0xFF]) + self._data[start : start + size - 2]).ljust(size, b"\0")

    def _measure(self, mode, charge_time):
        panel = self._panel
        if mode in (SELF_SIGNALS, SELF_REFERENCES):
            return panel.self_cap_references()
        if mode == SELF_DELTAS:
            return panel.self_cap_deltas()
        if mode not in (DELTAS, REFERENCES, KEY_DELTAS, KEY_REFERENCES):
            return []
        frame = panel.deltas() if mode in (DELTAS, KEY_DELTAS) else panel.references(charge_time)
        if mode in (KEY_DELTAS, KEY_REFERENCES):
            return [frame[node] for area in panel.keys for node in panel.nodes(area)]
        return frame
