"""What the benchmarks of whole runs share."""

import contextlib
import tempfile
from pathlib import Path

from model.kesto_model import device_agent
from model.kesto_model.trial_runner import TestResult

import host
from sim import xcfg_file

EXAMPLES = Path(host.__file__).resolve().parent


@contextlib.contextmanager
def workplace():
    """A work directory, with the example's files in the current one."""
    with contextlib.chdir(EXAMPLES), tempfile.TemporaryDirectory() as work_dir:
        device_agent._ERROR_LOG_DIR = work_dir
        yield work_dir


def write_configuration(station, work_dir):
    """A configuration file for a panel that is not of the example's size; the profile settings that name it."""
    file = Path(work_dir, f"{station.port}.xcfg")
    file.write_bytes(xcfg_file(station.good_configuration))
    return {"XCFG": file, "MD5_XCFG": ""}


def run_to_pass(test):
    """A run that fails has left work out, and its time would mean nothing."""
    test.run_all_test()
    if test.get_overall_result() != TestResult.PASS:
        raise RuntimeError([record.message for record in test.si_result if record.result == TestResult.FAIL])
