"""Fixtures that every test file shares."""

import pytest
from hypothesis import HealthCheck, settings

from sim.clock import VirtualClock

# The same examples on every machine, and no verdict that depends on how busy it is.
settings.register_profile(
    "kesto", derandomize=True, database=None, deadline=None, suppress_health_check=HealthCheck.all()
)
settings.load_profile("kesto")


@pytest.fixture
def clock():
    """A virtual clock in place of `time.sleep` and `time.monotonic`."""
    with VirtualClock() as virtual:
        yield virtual
