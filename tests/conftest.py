"""Fixtures that every test file shares."""

import gc
import itertools

import pytest
from hypothesis import HealthCheck, settings
from model.kesto_model import device_agent

from rig import Rig
from sim import Station, usb
from sim.clock import VirtualClock
from support import ScriptedEngine
from surface import Host

# The same examples on every machine, and no verdict that depends on how busy it is.
settings.register_profile(
    "kesto", derandomize=True, database=None, deadline=None, suppress_health_check=HealthCheck.all()
)
settings.load_profile("kesto")


def pytest_collection_modifyitems(items):
    """The fault sweep goes last, where tests are dealt out a few at a time. Earlier, a few workers get all of it."""
    items.sort(key=lambda item: item.path.name == "test_fault_sweep.py")


@pytest.fixture
def clock():
    """A virtual clock in place of `time.sleep` and `time.monotonic`."""
    with VirtualClock() as virtual:
        yield virtual


@pytest.fixture
def plug(clock):
    """Plugs a `Station` of the given parts into the next port, under the virtual clock, until the test ends."""
    ports = (f"port-{number:02}" for number in itertools.count(1))

    def plug_in(blank=False, **parts):
        return (Station.blank if blank else Station)(next(ports), **parts).plug_in()

    yield plug_in
    usb.unplug_all()


@pytest.fixture
def station(plug):
    """A sound, configured small panel behind a D21 board."""
    return plug()


@pytest.fixture(autouse=True)
def error_log(tmp_path_factory, monkeypatch):
    """The agents' error log, in a directory of this test's own. The file exists once something has been logged."""
    directory = tmp_path_factory.mktemp("log")
    monkeypatch.setattr(device_agent, "_ERROR_LOG_DIR", directory)
    return directory / "error.txt"


@pytest.fixture
def agent(tmp_path):
    """An agent that knows nothing of a device yet."""
    return device_agent.DeviceAgent("", tmp_path / "work")


@pytest.fixture
def script(agent, clock):
    """Gives the agent a `ScriptedEngine` of these outputs, and returns it."""

    def install(*outputs):
        agent._engine = ScriptedEngine(outputs)
        return agent._engine

    return install


@pytest.fixture
def rig_up(plug, tmp_path):
    """Makes a `Rig` on a station that `plug` makes of the given parts."""
    return lambda **parts: Rig(plug(**parts), tmp_path / "work")


@pytest.fixture
def rig(rig_up):
    """A `Rig` on a sound, configured small panel."""
    return rig_up()


@pytest.fixture
def host(rig, tmp_path, monkeypatch):
    """A `Host` on the rig, in a current directory of its own."""
    monkeypatch.chdir(tmp_path)
    yield Host(rig)
    gc.collect()  # The finalizers of what a test has left run now, and not in the next test.
