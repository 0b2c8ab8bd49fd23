"""Helpers that several test files use."""

import os
import subprocess
import sys
import textwrap
from pathlib import Path

from sim import EXCHANGE_TIME

PROJECT = Path(__file__).resolve().parent.parent
MODULE_NAMES = sorted(source.stem for source in (PROJECT / "model" / "kesto_model").glob("*.cpp"))
SANITIZED = "libasan" in os.environ.get("LD_PRELOAD", "")  # under `make sanitize`


def published_fields(record):
    """The fields that the class of `record` publishes, with their values."""
    return {name: getattr(record, name) for name, kind in vars(type(record)).items() if isinstance(kind, property)}


def typed(value):
    """`value` in a form whose comparison tells 0 from 0.0 and False, and a list from a tuple."""
    if isinstance(value, dict):
        return {key: typed(item) for key, item in value.items()}
    if isinstance(value, (list, tuple)):
        return type(value), [typed(item) for item in value]
    return type(value), value


def run_host(source, *arguments, wrapper=()):
    """Runs `source` in an interpreter of its own, started through the command `wrapper` where one is given, which must
    exit cleanly; returns what it printed."""
    command = [*wrapper, sys.executable, "-c", textwrap.dedent(source), *map(str, arguments)]
    host = subprocess.run(command, capture_output=True, text=True, timeout=120)
    assert (host.returncode, host.stderr) == (0, "")
    return host.stdout


def runs(source):
    """Whether `source` runs cleanly in an interpreter of its own: a probe of what this process may do."""
    return subprocess.run([sys.executable, "-c", source], capture_output=True, check=False).returncode == 0


def pauses(clock):
    """The sleeps on `clock`, without those that stand for the time of an exchange."""
    return [seconds for seconds in clock.sleeps if seconds != EXCHANGE_TIME]


class ScriptedEngine:
    """Stands for an agent's tool. Each command gets the next of `outputs` (lines, or an error); the last repeats."""

    def __init__(self, outputs):
        self.outputs = list(outputs) or [[]]
        self.commands = []  # the words of each, without the closing "-KOLV", as one text
        self.timeouts = []

    def execute(self, argv, timeout):
        self.commands.append(" ".join(argv).removesuffix(" -KOLV"))
        self.timeouts.append(timeout)
        output = self.outputs.pop(0) if len(self.outputs) > 1 else self.outputs[0]
        if isinstance(output, BaseException):
            raise output
        return list(output)


def fields_like(record, expected):
    """Those fields of `record` that `expected` names."""
    return {name: getattr(record, name) for name in expected}


def identify(agent):
    """Has `agent` read the identity and the layout of its device."""
    agent.get_chip_basic_information()
    assert agent.prepare_fundamental_data()
    return agent
