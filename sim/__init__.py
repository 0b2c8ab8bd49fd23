"""A simulated test station, for the demo and the tests. Nothing in this package is installed into a host.

A `Station` is a board, a controller and a panel on one USB port. It speaks only HID reports, through the stand-in for
the host's `report_pipe`, and knows nothing of the modules that drive it:

    with Station(panel=Panel(flaws=[open_circuit(3, 4)]), defects=Defects(reset_line_open=True)) as station:
        station.inject(Lost(), at=100)
        ...
"""

from sim.board import BOARD_5055, D21, NO_BRIDGE, USB5030, Board
from sim.chip import FIRMWARE, OLD_FIRMWARE, Chip, ObjectEntry
from sim.configuration import checksum, good_configuration, xcfg_file
from sim.defects import Defects, SelfTestFault
from sim.faults import Canned, Changed, Garbled, Lost, Raised, Refused, Short, Unplugged
from sim.firmware import firmware_file, firmware_frames
from sim.operator import Operator
from sim.panel import Area, Panel, crack, jitter, leak, open_circuit, short_circuit, weak
from sim.station import EXCHANGE_TIME, Station
