"""Runs the example host on a simulated station with a blank controller. The exit status is 0 for a good panel."""

import argparse
import contextlib
import sys
import tempfile
from pathlib import Path

from model.kesto_model import device_agent

import host
from sim import Defects, Operator, Panel, SelfTestFault, Station, jitter, leak, open_circuit, weak

# What makes each defective station.
FAULTS = {
    "open-node": {"panel": Panel(flaws=[open_circuit(4, 3)])},
    "weak-line": {"panel": Panel(flaws=[weak(x=5)])},
    "jitter": {"panel": Panel(flaws=[jitter(2, 2)])},
    "leak": {"panel": Panel(flaws=[leak(y=1)])},
    "dead-key": {"panel": Panel(flaws=[open_circuit(1, 7)])},
    "ghost-touch": {"panel": Panel(ghost=(0.3, 0.6))},
    "noise": {"panel": Panel(noise_level=40)},
    "low-supply": {"defects": Defects(rails={"3V3": 2700})},
    "reset-open": {"defects": Defects(reset_line_open=True)},
    "pin-fault": {"defects": Defects(self_test_faults=(SelfTestFault.PIN,))},
}


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("fault", nargs="?", choices=FAULTS, help="the defect that the station has")
    parts = FAULTS.get(parser.parse_args().fault, {})

    # The firmware file of a profile is looked for in the current directory.
    with contextlib.chdir(Path(__file__).parent), tempfile.TemporaryDirectory() as work_dir:
        device_agent._ERROR_LOG_DIR = work_dir
        with Station.blank(**parts) as station:
            return host.run(host.set_up("profile.xml", work_dir, Operator(station.panel), station.port))


if __name__ == "__main__":
    sys.exit(0 if main() else 1)
