"""What stands between the USB cable and the controller: a bridge board, or the controller's own USB port."""

import struct
from dataclasses import dataclass

from sim.bootloader import Bootloader

BULK_REPORT, BOOTLOADER_REPORT = 0x61, 0
MEMORY, SELECT_ADDRESS = 0x51, 0x80
READ_DONE, NO_ANSWER, WRITE_DONE = b"\x00", b"\x01", b"\x04"
CHG_PIN, RESET_PIN = 0x04, 0x10

BOARD_FIRMWARE = 0x0100
# Millivolts, in the order of the ADC reply. The two USB channels lie on either side of a shunt of 2 ohms.
NOMINAL_RAILS = {
    **{f"ADC{number}": 0 for number in range(6)},
    **dict.fromkeys(["SDA", "SCL", "CHG", "RST", "VDDIO", "3V3"], 3300),
    **{"5V": 5000, "USB_IN": 5050, "USB_IN2": 4950},
}


@dataclass(frozen=True)
class Board:
    """A kind of board."""

    pid: int
    product: str | None
    report_id: int = 0  # of memory commands
    report_size: int = 64
    bulk_level: int = 0  # 0: no bulk commands; 1: power, GPIO and CHG; 2: the ADC and timed power too
    gpio_word: int = 0  # what it can drive; 0x100 is the target's power
    needs_address: bool = True  # the host must tell it where on the bus the controller is
    has_digitizer: bool = False  # a second interface, listed first, that takes no reports


D21 = Board(0x6123, "D21 Bridge", bulk_level=2, gpio_word=0x013F)
USB5030 = Board(0x6123, "USB5030 (QRG-I/F)")
BOARD_5055 = Board(0x212F, "Bridge (5055)", bulk_level=1, needs_address=False)
NO_BRIDGE = Board(0x2118, "Touch Controller", report_id=1, needs_address=False, has_digitizer=True)


class Bridge:
    """A board at work: it turns output reports into traffic on the controller's bus and pins."""

    def __init__(self, board, controller, defects):
        self.board = board
        self.bootloader = Bootloader(BOARD_FIRMWARE, 0, defects)  # its own; `start` it as the board's button would
        self.address = None  # the one selected on the I2C bus
        self.gpios = 0xFF
        self._controller = controller
        self._defects = defects
        self._bulk_commands = {
            0x86: (1, self._tell_support),
            0x0C: (1, self._switch_rails),
            0x82: (1, self._read_pins),
            0x84: (1, self._read_gpios),
            0x88: (1, self._write_gpios),
            0x0B: (2, self._switch_power),
            0x61: (2, self._read_adc),
        }

    def power_on(self):
        self.address, self.gpios = None, 0xFF
        if self.bootloader.firmware is None:
            self.bootloader.start()
        self._controller.power_on()

    def power_off(self):
        self.bootloader.stop()
        self._controller.power_off()

    def running_bootloader(self):
        """The bootloader that has taken over the USB port, or None."""
        if self.bootloader.running:
            return self.bootloader
        return self._controller.bootloader if self._controller.bootloader.running else None

    def accepts(self, report_id):
        """Whether the interface has such an output report."""
        if self.running_bootloader():
            return report_id == BOOTLOADER_REPORT
        return report_id == self.board.report_id or (report_id == BULK_REPORT and self.board.bulk_level > 0)

    def answer(self, report_id, request):
        """The bytes of the reply that have a meaning, or None when the report is not understood."""
        # A report always has its full size on the wire.
        report = request.ljust(self.board.report_size, b"\0")
        if report_id == BULK_REPORT:
            level, command = self._bulk_commands.get(report[0], (0, None))
            return command(report) if command and level <= self.board.bulk_level else None
        if bootloader := self.running_bootloader():
            return self._boot_transfer(bootloader, request[3:], report[2]) if report[0] == MEMORY else None
        if report[0] == MEMORY:
            return self._transfer(report[3 : 3 + report[1]], report[2])
        if report[0] == SELECT_ADDRESS:
            self.address = report[2]
            return report[:3]
        return None

    def _transfer(self, written, read_count):
        controller = self._controller
        if (self.board.needs_address and self.address != controller.chip.address) or not controller.answers():
            return NO_ANSWER
        address = int.from_bytes(written[:2], "little")
        if read_count:
            return READ_DONE + bytes([read_count]) + controller.read(address, read_count)
        controller.write(address, written[2:])
        return WRITE_DONE

    @staticmethod
    def _boot_transfer(bootloader, written, read_count):
        if written and read_count:
            return NO_ANSWER  # a bootloader has no registers
        if read_count:
            return READ_DONE + bytes([read_count]) + bytes([bootloader.read_status()]) * read_count
        bootloader.write(written)
        return WRITE_DONE

    def _tell_support(self, report):
        return struct.pack("<3B2H", report[0], report[2], report[1], self.board.bulk_level, self.board.gpio_word)

    def _read_adc(self, report):
        rails = NOMINAL_RAILS | self._defects.rails
        if not self._controller.powered:
            rails = dict.fromkeys(rails, 0) | dict.fromkeys(["USB_IN", "USB_IN2"], rails["USB_IN"])
        return report[:2] + struct.pack("<2x15H", *rails.values())

    def _switch_power(self, report):
        self._supply(report[1])
        return report[:1]

    def _switch_rails(self, report):
        if report[1]:
            self._supply(report[2])
        return report[:1]

    def _supply(self, on):
        if on:
            self._controller.power_on()
        else:
            self._controller.power_off()

    def _pins(self):
        chg = self._defects.chg_stuck_at
        if chg is None:
            chg = not (self._controller.answers() and self._controller.message_count())
        return self.gpios & ~CHG_PIN | (CHG_PIN if chg else 0)

    def _read_pins(self, report):
        return bytes([report[0], 0, self._pins()])

    def _read_gpios(self, report):
        return bytes([report[0], self.gpios, self._pins(), self._controller.powered])

    def _write_gpios(self, report):
        changed = (self.gpios ^ report[2]) & report[1]
        self.gpios ^= changed
        if changed & RESET_PIN and not self._defects.reset_line_open:
            if self.gpios & RESET_PIN:
                self._controller.reset()
            else:
                self._controller.halt()
        return report[:1]
