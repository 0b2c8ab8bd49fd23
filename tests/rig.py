"""The example host on a simulated station, for whatever drives the test sequencer."""

from model.kesto_model import trial_runner

import host
from sim import Operator
from support import PROJECT

EXAMPLES = PROJECT / "examples"
FAIL, PASS, NA, ABORT, ERROR, UNDEF = 0, 1, 2, 3, 4, 255

# The call that serves each item. The external applications have none of their own.
METHODS = {
    0: "check_inspector_options",
    2: "zuno_ic_version_check",
    3: "zuno_device_information",
    4: "zuno_firmware_upgrade",
    5: "zuno_firmware_check",
    6: "zuno_dynamic_setting",
    7: "zuno_config_load",
    8: "zuno_config_check",
    9: "zuno_pidthqa_load",
    10: "zuno_pidthqa_check",
    11: "zuno_t38_test",
    12: "zuno_t68_test",
    13: "zuno_usb_serial",
    15: "zuno_voltage_current",
    16: "zuno_reset_pin",
    17: "zuno_int_test",
    18: "zuno_t6_msg",
    **dict.fromkeys(range(19, 23), "zuno_hardware_integrate"),
    23: "zuno_hvsync",
    24: "zuno_tpsync",
    25: "zuno_gpio",
    26: "zuno_i2c_address",
    28: "zuno_signal_limit_ref",
    29: "zuno_signal_limit_ref_9region",
    30: "zuno_nodes_detect",
    31: "zuno_sensor_variant",
    32: "zuno_signal_limit_delta",
    33: "zuno_selfcap",
    34: "zuno_key_array",
    35: "zuno_microdefect",
    36: "zuno_slope",
    38: "zuno_freerun",
    39: "zuno_filldraw",
    40: "zuno_false_trigger",
    41: "zuno_noise_level",
}

# A record is compared as (result, message, remark).
PASSED = PASS, "Pass", "PASS\n"
NOT_APPLICABLE = NA, "", "NA\n"
UNTOUCHED = NA, "", ""


def passed(message, *details):
    return PASS, message, _remark("PASS", details)


def failed(message, *details):
    return FAIL, message, _remark("FAIL", details)


def _remark(verdict, details):
    return "\n    ".join([verdict, *details]) + "\n"


class Rig:
    """A `DeviceTest` of `station`, which is plugged in, by the example profile and with an operator who draws well.

    It needs no fixture and no particular current directory, so threads and benchmarks can each have their own.
    """

    def __init__(self, station, work_dir):
        self.station = station
        self.test = host.set_up(EXAMPLES / "profile.xml", work_dir, Operator(station.panel), station.port)
        self.agent, self.profile, self.av = self.test.mxt, self.test.xml, self.test.av
        self.heard = []  # every call of the status callback
        self.test.status_callback = lambda *notice: self.heard.append(notice)
        self.set("CHIP_DefaultProfile", FW=EXAMPLES / "firmware.enc")

    def set(self, path, **attributes):
        """Changes the profile, in memory: the first element at `path`, such as "SENSOR_Slope/ScreenData"."""
        self.profile.profile.find(path).attrib.update({name: str(value) for name, value in attributes.items()})
        return self

    def enable_only(self, *items):
        for idx in trial_runner.TEST_ITEMS:
            self.profile.set_test_enable(idx, idx in items)
        return self

    def started(self):
        """Runs item 0, from which the later items have the charge time."""
        assert self.item(0) == PASSED
        return self

    def item(self, idx, **arguments):
        """Runs one item; returns its record."""
        returned = getattr(self.test, METHODS[idx])(**arguments)
        concluded = [other for other, method in METHODS.items() if method == METHODS[idx]]
        assert returned is all(self.test.si_result[other].result != FAIL for other in concluded)
        return self.record(idx)

    def run(self):
        """Runs all items; returns the verdict."""
        self.test.run_all_test()
        return self.test.get_overall_result()

    def record(self, idx):
        record = self.test.si_result[idx]
        return record.result, record.message, record.remark

    def failures(self):
        """The records of the items that have failed, by index."""
        return {idx: self.record(idx) for idx, record in enumerate(self.test.si_result) if record.result == FAIL}
