"""What the benchmarks of whole runs share."""

import contextlib
import tempfile
from pathlib import Path

from model.kesto_model import device_agent

from rig import PASS, Rig
from sim import xcfg_file


@contextlib.contextmanager
def work_directory():
    with tempfile.TemporaryDirectory() as work_dir:
        device_agent._ERROR_LOG_DIR = work_dir
        yield work_dir


def write_configuration(station, work_dir):
    """The configuration file for the station's panel, which need not be of the example's size."""
    file = Path(work_dir, f"{station.port}.xcfg")
    file.write_bytes(xcfg_file(station.good_configuration))
    return file


def full_run(station, work_dir, configuration_file):
    """Makes every object anew and runs all items. A run that fails has left work out, and so measures nothing."""
    rig = Rig(station, work_dir).set("CHIP_DefaultProfile", XCFG=configuration_file, MD5_XCFG="")
    if rig.run() != PASS:
        raise RuntimeError(rig.failures())
