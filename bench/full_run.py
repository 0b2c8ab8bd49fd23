"""What a full run of a blank panel costs: its waits, its exchanges, and the CPU time of the modules.

The run is recorded on the simulated station and then played back, so that the simulator has no part in the time.
"""

import time
from functools import partial
from unittest import mock

from model.kesto_model import report_pipe

from common import full_run, work_directory, write_configuration
from sim import EXCHANGE_TIME, Panel, Station
from sim.clock import VirtualClock

SIZES = (10, 18), (20, 36), (41, 36), (41, 71)
METHODS = "enumerate", "open", "close", "is_open", "write", "read"
FIELDS = "vid", "pid", "product", "in_len", "out_len"


def pipe_class(answer):
    """A transport that has `answer(name, arguments, keywords)` give the result of every method and the value of every field."""

    def member(name):
        return lambda _, *arguments, **keywords: answer(name, arguments, keywords)

    members = {name: member(name) for name in METHODS} | {name: property(member(name)) for name in FIELDS}
    return type("Pipe", (), members)


def cpu_time_over(answer, run):
    with mock.patch.object(report_pipe, "ReportPipe", pipe_class(answer)):
        start = time.process_time()
        run()
        return time.process_time() - start


def record(station, run):
    """Every answer of the transport with the time at which it came, and the seconds of waiting between exchanges."""
    pipe, answers = report_pipe.ReportPipe(), []

    def answer(name, arguments, keywords):
        member = getattr(pipe, name)
        result = member(*arguments, **keywords) if name in METHODS else member
        answers.append((result, clock.now))
        return result

    with VirtualClock() as clock, station:
        cpu_time_over(answer, run)
    return answers, sum(pause for pause in clock.sleeps if pause != EXCHANGE_TIME)


def play_back(answers, run):
    remaining = iter(answers)

    def answer(name, arguments, keywords):
        result, clock.now = next(remaining)
        return result

    with VirtualClock() as clock:
        return cpu_time_over(answer, run)


def main():
    print(f"{'full run':<12}{'nodes':>7}{'waits':>10}{'exchanges':>11}{'CPU':>11}")
    with work_directory() as work_dir:
        for x_lines, y_lines in SIZES:
            station = Station.blank(panel=Panel(x_lines, y_lines))
            run = partial(full_run, station, work_dir, write_configuration(station, work_dir))
            answers, waits = record(station, run)
            cpu = min(play_back(answers, run) for _ in range(20))
            size = f"{x_lines} x {y_lines}"
            print(f"{size:<12}{x_lines * y_lines:>7}{waits:>8.1f} s{len(station.exchanges):>11}{cpu * 1e3:>8.1f} ms")


if __name__ == "__main__":
    main()
