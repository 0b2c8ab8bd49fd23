"""The touch controller, as its bus sees it: registers, commands and a queue of messages."""

import math
import time
from collections import deque

from sim import messages
from sim.bootloader import Bootloader
from sim.chip import ACQUISITION, COMMANDS, DIAGNOSTICS, KEYS, MESSAGES, REPORTING, ObjectTable
from sim.configuration import blank_configuration, checksum
from sim.diagnostics import Diagnostics
from sim.panel import Touch

# The fields of T6, and the values that have a meaning of their own there.
RESET, BACKUP, CALIBRATE, REPORT_ALL, DIAGNOSTIC = 0, 1, 2, 3, 5
INTO_BOOTLOADER, STORE = 0xA5, 0x55

NO_MESSAGE = b"\xff"
FIRST_FINGER = 2  # a T100 screen's first two report ids are its own
REPEAT_TIME = 0.8  # seconds between noise messages, and between ghost touches


class Controller:
    """Runs from `power_on` to `power_off`. Nothing happens between accesses: each one first catches up with time."""

    def __init__(self, chip, panel, defects, configuration):
        self.chip = chip
        self.table = ObjectTable(chip, panel)
        self.memory = bytearray(self.table.end)  # the working memory: all registers, from address 0
        self.stored = blank_configuration(chip, panel) | configuration  # the non-volatile memory
        self.messages = deque()  # those that wait, each with its report id in front
        self.diagnostics = Diagnostics(panel)
        self.bootloader = Bootloader(chip.firmware, chip.bootloader_id, defects, self.reset)
        self.powered = False
        self.resets = 0  # how often the firmware has started
        self._panel = panel
        self._defects = defects
        self._ready_at = math.inf
        self._page_ready_at = self._repeat_at = math.inf
        self._count_address = self.address(chip.count_object)
        self._message_address = self.address(MESSAGES)
        self._writable = range(min((p.address for p in self.table.configurable.values()), default=0), self.table.end)
        self._actions = self._actions_by_address()

    # What a test looks at and changes, past the bus.

    @property
    def firmware(self):
        return self.bootloader.firmware

    @property
    def working(self):
        """The configuration in the working memory."""
        return {key: self.peek(*key) for key in self.table.configurable}

    def address(self, type_, instance=0):
        """Where an instance starts, or None when the chip has none such."""
        place = self.table.find(type_, instance)
        return place and place.address

    def peek(self, type_, instance=0):
        """The working bytes of an instance; none when the chip has none such."""
        place = self.table.find(type_, instance)
        return bytes(self.memory[place.address : place.address + place.size]) if place else b""

    def poke(self, type_, offset, data, instance=0):
        """Changes the working memory, and sets off nothing."""
        start = self.address(type_, instance) + offset
        self.memory[start : start + len(data)] = data

    def post(self, type_, data, instance=0, slot=0):
        """Queues a message under report id number `slot` of an instance."""
        if place := self.table.find(type_, instance):
            self.messages.append(bytes([place.report_id + slot]) + bytes(data))

    # The pins.

    def power_on(self):
        if not self.powered:
            self.powered = True
            self.reset()

    def power_off(self):
        self.powered = False
        self.halt()

    def halt(self):
        """Stops everything until the next `reset`, as a low reset line does."""
        self.bootloader.stop()
        self.messages.clear()
        self._ready_at = self._page_ready_at = self._repeat_at = math.inf

    def reset(self, into_bootloader=False):
        self.halt()
        if not self.powered:
            return
        if into_bootloader or self.firmware is None:
            self.bootloader.start()
        else:
            self._start_firmware()

    def answers(self):
        """Whether the firmware is up. Every use of the bus or of the CHG line begins with this."""
        now = time.monotonic()
        if now < self._ready_at:
            return False
        if now >= self._page_ready_at:
            self._show_page()
        if now >= self._repeat_at:
            self._repeat_at = now + REPEAT_TIME
            self._report_noise()
            self._report_ghost(now)
        touches = self._panel.touches
        while touches and touches[0].time <= now:
            self._report_touch(touches.popleft())
        return True

    def message_count(self):
        return 0 if self._defects.mute else min(len(self.messages), 0xFF)

    # The registers.

    def read(self, address, count):
        if address == self._count_address:
            self.memory[address] = self.message_count()
        elif address == self._message_address:
            size = self.table.find(MESSAGES).size
            self.poke(MESSAGES, 0, self._take_message().ljust(size, b"\0"))
        return self.memory[address : address + count].ljust(count, b"\0")

    def write(self, address, data):
        """Stores what falls into the configuration, then acts on the commands. Anything else is read-only."""
        for at, value in enumerate(data, address):
            if at in self._writable:
                self.memory[at] = value
        for at, value in enumerate(data, address):
            if value and at in self._actions:
                self._actions[at](value)

    def _actions_by_address(self):
        actions = {
            (COMMANDS, RESET): lambda value: self.reset(value == INTO_BOOTLOADER),
            (COMMANDS, BACKUP): self._back_up,
            (COMMANDS, CALIBRATE): lambda _: self._report_passing(messages.CALIBRATING),
            (COMMANDS, REPORT_ALL): lambda _: self._report_all(),
            (COMMANDS, DIAGNOSTIC): self._ask_for_page,
            (self.chip.self_test_object, 1): self._run_self_test,
            (self.chip.noise_object, 0): lambda _: self._report_noise(),
        }
        return {self.address(type_) + at: action for (type_, at), action in actions.items() if self.address(type_)}

    def _start_firmware(self):
        self.resets += 1
        self.memory[:] = self.table.information_block(self.firmware).ljust(self.table.end, b"\0")
        for (type_, instance), data in self.stored.items():
            self.poke(type_, 0, data, instance)
        self.diagnostics.restart()
        self._ready_at = time.monotonic() + self.chip.startup_time
        self._repeat_at = self._ready_at + REPEAT_TIME
        self._report_passing(messages.RESET | messages.CALIBRATING)

    def _back_up(self, code):
        if code == STORE and not self._defects.storage_worn:
            self.stored = self.working
        self._report_status()

    def _ask_for_page(self, command):
        self.poke(COMMANDS, DIAGNOSTIC, [command])
        if not self._defects.diagnostics_hang and self.table.find(DIAGNOSTICS):
            self._page_ready_at = time.monotonic() + self.chip.page_time

    def _show_page(self):
        command, charge_time = self.peek(COMMANDS)[DIAGNOSTIC], (self.peek(ACQUISITION) or b"\0")[0]
        self.poke(DIAGNOSTICS, 0, self.diagnostics.page(command, charge_time, self.table.find(DIAGNOSTICS).size))
        self.poke(COMMANDS, DIAGNOSTIC, [0])
        self._page_ready_at = math.inf

    def _run_self_test(self, command):
        type_, defects = self.chip.self_test_object, self._defects
        self.poke(type_, 1, [0])
        if command == messages.START_SELF_TEST[type_] and self._is_reporting(type_) and not defects.self_test_hangs:
            for result in messages.self_test_results(type_, defects.self_test_faults, defects.faulty_pin):
                self.post(type_, result)

    # The messages.

    def _take_message(self):
        if not self.message_count():
            return NO_MESSAGE
        stays = self._defects.repeats_message and len(self.messages) == 1
        return self.messages[0] if stays else self.messages.popleft()

    def _is_reporting(self, type_, instance=0):
        address = self.address(type_, instance)
        return address is not None and self.memory[address] & REPORTING == REPORTING

    def _report_status(self, flags=0):
        self.post(COMMANDS, messages.status(flags | self._defects.status_errors, checksum(self.stored)))

    def _report_passing(self, flags):
        """A state that is over at once: one message with its flags, and one without."""
        self._report_status(flags)
        self._report_status()

    def _report_all(self):
        self._report_status()
        for type_, instance in self.table.configurable:
            if type_ in (KEYS, 100) and self._is_reporting(type_, instance):
                self.post(type_, b"\0", instance)
        self._report_noise()

    def _report_noise(self):
        type_ = self.chip.noise_object
        if self._is_reporting(type_):
            self.post(type_, messages.noise(type_, self._panel.noise_level))

    def _report_ghost(self, now):
        for event in ("down", "up") if self._panel.ghost else ():
            self._report_touch(Touch(now, event, *self._panel.ghost))

    def _report_touch(self, touch):
        if self._is_reporting(100, touch.screen):
            self.post(100, messages.t100_touch(touch, self.peek(100, touch.screen)), touch.screen, FIRST_FINGER)
        elif self._is_reporting(9, touch.screen):
            self.post(9, messages.t9_touch(touch), touch.screen)
