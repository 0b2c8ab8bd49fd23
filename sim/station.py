"""A board, a controller and a panel on one USB port, with a record of what was said to them."""

from dataclasses import dataclass, replace
from typing import Callable

from sim import usb
from sim.board import D21, MEMORY, Bridge
from sim.chip import OLD_FIRMWARE, Chip
from sim.configuration import good_configuration
from sim.controller import Controller
from sim.defects import Defects
from sim.faults import Fault
from sim.panel import Panel

EXCHANGE_TIME = 0.001  # seconds that the transport sleeps for each output report
BOOTLOADER_PID = 0x211D


@dataclass(slots=True)
class Exchange:
    """One output report, and what came of it."""

    report_id: int
    request: bytes
    fault: Fault | None = None
    delivered: bool = False
    reply: bytes | None = None  # as the device gave it: before a fault, and without padding


@dataclass
class _Injection:
    fault: Fault
    when: Callable[[Exchange], bool] | None
    to_pass: int
    to_hit: float

    def hits(self, exchange):
        if self.to_hit <= 0 or (self.when and not self.when(exchange)):
            return False
        self.to_pass -= 1
        self.to_hit -= self.to_pass < 0
        return self.to_pass < 0


class Station:
    """By default a sound, configured small panel behind a D21 board. It is plugged in inside a `with` block.

    `configuration` is what the controller has stored; instances that it leaves out are blank. One thread at a time
    talks to a station, and stations share nothing.
    """

    def __init__(self, port="port-01", *, board=D21, chip=Chip(), panel=None, defects=None, configuration=None):
        self.port = port
        self.chip = chip
        self.panel = panel or Panel()
        self.defects = defects or Defects()
        self.good_configuration = good_configuration(chip, self.panel)
        stored = self.good_configuration if configuration is None else configuration
        self.controller = Controller(chip, self.panel, self.defects, stored)
        self.bridge = Bridge(board, self.controller, self.defects)
        self.exchanges = []  # a test may clear it
        self._injections = []
        self._cable_changes = 0

    @classmethod
    def blank(cls, port="port-01", *, chip=Chip(), **parts):
        """A station as it comes to the line: old firmware, and no configuration."""
        return cls(port, chip=replace(chip, firmware=OLD_FIRMWARE), configuration={}, **parts)

    # The cable.

    @property
    def plugged_in(self):
        return usb.stations.get(self.port) is self

    def plug_in(self):
        if usb.stations.setdefault(self.port, self) is not self:
            raise ValueError(f"{self.port} is taken")
        self.bridge.power_on()
        return self

    def unplug(self):
        if self.plugged_in:
            del usb.stations[self.port]
            self._cable_changes += 1
            self.bridge.power_off()

    def power_cycle(self):
        """Takes the controller's power away for a moment. The board stays up, and so does a connection to it."""
        self.controller.power_off()
        self.controller.power_on()

    __enter__ = plug_in

    def __exit__(self, *_):
        self.unplug()

    # Faults.

    def inject(self, fault, at=0, *, when=None, times=1):
        """Lets `at` exchanges pass, then hits `times` of them (`math.inf`: all). Only those count that `when` picks."""
        self._injections.append(_Injection(fault, when, at, times))

    def heal(self):
        """Drops the faults that are still to come."""
        self._injections.clear()

    def reads(self, type_, instance=0):
        """For `inject`: picks the reads that start within an instance."""
        return self._accesses(type_, instance, reading=True)

    def writes(self, type_, instance=0):
        """For `inject`: picks the writes that start within an instance."""
        return self._accesses(type_, instance, reading=False)

    def _accesses(self, type_, instance, reading):
        start, size, _ = self.controller.table.instances[type_, instance]

        def picks(exchange):
            request = exchange.request
            if len(request) < 5 or request[0] != MEMORY or bool(request[2]) != reading:
                return False
            return start <= int.from_bytes(request[3:5], "little") < start + size

        return picks

    # What the transport sees.

    def attachment(self):
        """Changes whenever the device leaves the bus, which ends every connection to it."""
        return self._cable_changes + self.bridge.bootloader.switches + self.controller.bootloader.switches

    def interfaces(self):
        board = self.bridge.board
        if self.bridge.running_bootloader():
            return [usb.entry(self.port, BOOTLOADER_PID, "Bootloader", board.report_size)]
        pages = [usb.DIGITIZER_PAGE, usb.VENDOR_PAGE] if board.has_digitizer else [usb.VENDOR_PAGE]
        return [usb.entry(self.port, board.pid, board.product, board.report_size, page) for page in pages]

    def send(self, report_id, request):
        """Hands the station one output report; returns the `Exchange`."""
        exchange = Exchange(report_id, request)
        self.exchanges.append(exchange)
        for injection in self._injections:
            if injection.hits(exchange):
                exchange.fault = injection.fault
        if (exchange.fault is None or exchange.fault.on_write(self)) and self.bridge.accepts(report_id):
            exchange.delivered = True
            exchange.reply = self.bridge.answer(report_id, request)
        return exchange
