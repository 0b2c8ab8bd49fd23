"""Memory over many runs, each with new objects and with callbacks that refer back to their test."""

import gc
import os
import sys
from pathlib import Path

from common import full_run, work_directory, write_configuration
from sim import Station
from sim.clock import VirtualClock

CHECKPOINTS = 100, 400, 700, 1000


def resident_kib():
    return int(Path("/proc/self/statm").read_text().split()[1]) * os.sysconf("SC_PAGE_SIZE") // 1024


def main():
    print(f"{'runs':<8}{'resident':>12}{'Python blocks':>16}")
    with work_directory() as work_dir:
        for count in range(1, max(CHECKPOINTS) + 1):
            with VirtualClock(), Station.blank() as station:
                full_run(station, work_dir, write_configuration(station, work_dir))
            if count in CHECKPOINTS:
                gc.collect()
                print(f"{count:<8}{resident_kib():>8} KiB{sys.getallocatedblocks():>16}")


if __name__ == "__main__":
    main()
