"""The sensor: its geometry, its flaws, what its nodes measure, and the fingers on it.

A frame is a flat list in which node (x, y) is element x * y_lines + y.
"""

import math
import random
import time
from collections import deque
from dataclasses import dataclass, field
from typing import NamedTuple

OFFSET = 16384  # what a node without any signal reads
SIGNAL = 7000  # of a sound node that is fully charged
SPREAD = 0.01  # how far sound nodes and lines differ from one another
TIME_CONSTANT = 8  # of a sound node, in units of the charge time
SELF_CAP = 22500


class Area(NamedTuple):
    """The nodes of a screen or of a key array."""

    x: int
    y: int
    x_size: int
    y_size: int


@dataclass(frozen=True)
class Flaw:
    """Something wrong with node (x, y), with a whole line when only one of the two is given, or with every node."""

    x: int | None = None
    y: int | None = None
    signal: float = 1.0  # times the sound one
    resistance: float = 1.0  # times the sound one
    delta: int = 0  # added to every delta
    self_cap: int = 0  # added to the self-capacitance reference of line x and of line y


def open_circuit(x=None, y=None):
    return Flaw(x, y, signal=0.0)


def short_circuit(x=None, y=None):
    return Flaw(x, y, signal=2.0)


def weak(x=None, y=None, signal=0.75):
    """Within the usual absolute limits, but out of step with its neighbours."""
    return Flaw(x, y, signal=signal)


def crack(x=None, y=None, resistance=2.5):
    """Slow to charge: the shorter the charge time, the more it shows."""
    return Flaw(x, y, resistance=resistance)


def jitter(x=None, y=None, delta=400):
    return Flaw(x, y, delta=delta)


def leak(x=None, y=None, self_cap=4500):
    return Flaw(x, y, self_cap=self_cap)


class Touch(NamedTuple):
    """Where a finger is at some time, in fractions of the screen, and whether it comes, moves or leaves."""

    time: float
    event: str  # "down", "move" or "up"
    x: float
    y: float
    screen: int = 0


@dataclass
class Panel:
    """A sensor. The geometry is fixed once a station is built on it; the rest may be changed at any time."""

    x_lines: int = 10
    y_lines: int = 8
    screens: tuple[Area, ...] | None = None  # by default one, on all lines but the last Y line
    keys: tuple[Area, ...] | None = None  # by default one array of four, on the last Y line
    dual_x: bool = False  # X lines are driven in pairs, so the last one of each screen reads zero
    flaws: list[Flaw] = field(default_factory=list)
    delta_noise: int = 8  # the largest delta of a sound, untouched node
    noise_level: int = 3  # what the noise object measures
    ghost: tuple[float, float] | None = None  # where screen 0 keeps seeing a finger that is not there
    seed: int = 1

    def __post_init__(self):
        if self.screens is None:
            self.screens = (Area(0, 0, self.x_lines, self.y_lines - 1),)
        if self.keys is None:
            self.keys = (Area(0, self.y_lines - 1, min(4, self.x_lines), 1),)
        self.touches = deque()  # those that the controller has not seen yet, in order of time
        self._random = random.Random(self.seed)
        self._signals = self._scattered(SIGNAL, self.x_lines * self.y_lines)
        self._self_caps = self._scattered(SELF_CAP, self.y_lines + self.x_lines)

    def references(self, charge_time):
        """The frame of references. It is the same for every reading at that charge time."""
        signals, resistances = list(self._signals), [1.0] * len(self._signals)
        for flaw in self.flaws:
            for node in self._nodes_of(flaw):
                signals[node] *= flaw.signal
                resistances[node] *= flaw.resistance
        charged = {each: 1 - math.exp(-charge_time / (TIME_CONSTANT * each)) for each in set(resistances)}
        frame = [min(OFFSET + round(signal * charged[each]), 0xFFFF) for signal, each in zip(signals, resistances)]
        return self._without_undriven_lines(frame)

    def deltas(self):
        """A new frame of deltas."""
        frame = self._noise(len(self._signals))
        for flaw in self.flaws:
            for node in self._nodes_of(flaw):
                frame[node] += flaw.delta
        return self._without_undriven_lines(frame)

    def self_cap_references(self):
        """One value for each Y line, then one for each X line."""
        values = list(self._self_caps)
        for flaw in self.flaws:
            if flaw.y is not None:
                values[flaw.y] += flaw.self_cap
            if flaw.x is not None:
                values[self.y_lines + flaw.x] += flaw.self_cap
        return values

    def self_cap_deltas(self):
        return self._noise(len(self._self_caps))

    def nodes(self, area):
        """The places of the nodes of `area` in a frame."""
        x_range, y_range = range(area.x, area.x + area.x_size), range(area.y, area.y + area.y_size)
        return [x * self.y_lines + y for x in x_range for y in y_range]

    def draw(self, start, end, steps=20, duration=0.25, screen=0):
        """A finger goes straight from `start` to `end`, two (x, y) from 0 to 1, now or after the strokes before it.

        It is reported `steps` + 1 times on the glass, and once as it leaves.
        """
        begin = self.touches[-1].time if self.touches else time.monotonic()
        for step in range(steps + 1):
            part = step / max(steps, 1)
            x, y = (a + (b - a) * part for a, b in zip(start, end))
            self.touches.append(Touch(begin + duration * part, "move" if step else "down", x, y, screen))
        self.touches.append(Touch(begin + duration, "up", *end, screen))

    def _scattered(self, nominal, count):
        return [round(nominal * self._random.uniform(1 - SPREAD, 1 + SPREAD)) for _ in range(count)]

    def _noise(self, count):
        return self._random.choices(range(-self.delta_noise, self.delta_noise + 1), k=count)

    def _nodes_of(self, flaw):
        x, x_size = (0, self.x_lines) if flaw.x is None else (flaw.x, 1)
        y, y_size = (0, self.y_lines) if flaw.y is None else (flaw.y, 1)
        return self.nodes(Area(x, y, x_size, y_size))

    def _without_undriven_lines(self, frame):
        for screen in self.screens if self.dual_x else ():
            for node in self.nodes(screen._replace(x=screen.x + screen.x_size - 1, x_size=1)):
                frame[node] = 0
        return frame
