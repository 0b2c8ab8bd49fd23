"""The bootloader that a controller and a bridge board each have."""

from collections import deque

from sim.firmware import check_frame

UNLOCK = b"\xdc\xaa"
WAITING_FOR_UNLOCK, WAITING_FOR_FRAME = 0xC0, 0x80
CHECKING, FRAME_FAILED, FRAME_PASSED = 0x02, 0x03, 0x04


class Bootloader:
    """Owns the firmware of its device. The first frame of an image erases the old one.

    Once the verdict on the last frame has been read, it stops and calls `start_firmware`.
    """

    def __init__(self, firmware, identity, defects, start_firmware=lambda: None):
        self.firmware = firmware  # its version, or None while there is no whole image
        self.frames = []  # every frame that was received, the failed ones too
        self.running = False
        self.switches = 0  # how often it has started or stopped; the USB device is a new one each time
        self._identity = identity
        self._defects = defects
        self._start_firmware = start_firmware

    def start(self):
        self.running = True
        self.switches += 1
        self._waiting = WAITING_FOR_UNLOCK
        self._verdict = deque()
        self._accepted = 0
        self._complete = False

    def stop(self):
        if self.running:
            self.running = False
            self.switches += 1

    def write(self, data):
        if self._waiting == WAITING_FOR_FRAME:
            self.frames.append(data)
            self._verdict = deque([CHECKING, FRAME_PASSED if self._program(data) else FRAME_FAILED])
        elif data == UNLOCK:
            self._waiting = WAITING_FOR_FRAME

    def read_status(self):
        status = self._verdict.popleft() if self._verdict else self._waiting | self._identity
        if self._complete and not self._verdict:
            self.stop()
            self._start_firmware()
        return status

    def _program(self, frame):
        fields = check_frame(frame)
        if fields is None:
            return False
        number, count, version = fields
        # A frame may come again, and an image may start over, but no frame may be left out.
        if number > self._accepted:
            return False
        if self._defects.frame_failures.get(number, 0) > 0:
            self._defects.frame_failures[number] -= 1
            return False
        self._accepted = number + 1
        self._complete = self._accepted == count
        self.firmware = version if self._complete else None
        return True
