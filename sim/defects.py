"""What can be wrong with a board or a controller. The flaws of the sensor itself are in `sim.panel`."""

from dataclasses import dataclass, field
from enum import Enum


class SelfTestFault(Enum):
    """A finding of the controller's self test, with its code under T25 and under T10."""

    POWER = 0x01, 7
    PIN = 0x12, 8
    SIGNAL_LIMIT = 0x17, 6
    PTC = 0x18, 9


@dataclass(slots=True)
class Defects:
    """The defaults are a sound station. A field may be changed at any time, and holds from then on."""

    # The board and its wiring.
    rails: dict[str, int] = field(default_factory=dict)  # millivolts by ADC channel, in place of the nominal ones
    reset_line_open: bool = False
    chg_stuck_at: int | None = None  # 1 is released, 0 asserted

    # The controller.
    mute: bool = False  # it hands out no message
    repeats_message: bool = False  # the last message never leaves the queue
    status_errors: int = 0  # bits that are set in every T6 status
    self_test_faults: tuple[SelfTestFault, ...] = ()
    faulty_pin: int = 3  # the sequence number that comes with a pin fault
    self_test_hangs: bool = False
    diagnostics_hang: bool = False  # no page ever becomes ready
    storage_worn: bool = False  # a backup is acknowledged and stores nothing

    # Either bootloader.
    frame_failures: dict[int, float] = field(default_factory=dict)  # by frame number, the checks it is still to fail
