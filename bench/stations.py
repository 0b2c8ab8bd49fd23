"""Eight stations on eight threads against one, in real time."""

import time
from concurrent.futures import ThreadPoolExecutor

from common import full_run, work_directory, write_configuration
from sim import Panel, Station


def seconds_for(count, work_dir):
    # Their firmware is up to date, since only one station at a time may download it.
    stations = [Station(f"port-{number:02}", panel=Panel(41, 71)) for number in range(count)]

    def test_panel(station):
        with station:
            full_run(station, work_dir, write_configuration(station, work_dir))

    start = time.monotonic()
    with ThreadPoolExecutor(count) as threads:
        list(threads.map(test_panel, stations))
    return time.monotonic() - start


def main():
    with work_directory() as work_dir:
        one, eight = seconds_for(1, work_dir), seconds_for(8, work_dir)
    print(f"41 x 71 in real time: one station {one:.1f} s, eight {eight:.1f} s, ratio {eight / one:.2f}")


if __name__ == "__main__":
    main()
