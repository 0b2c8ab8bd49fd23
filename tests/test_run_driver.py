"""The sequencer's records and run driver: the order, the stop flag, errors, and the verdict."""

import threading

import pytest
from model.kesto_model import trial_runner
from model.kesto_model.trial_runner import DeviceTest, FunctionResult

from rig import ABORT, ERROR, FAIL, METHODS, NA, NOT_APPLICABLE, PASS, PASSED, UNDEF, UNTOUCHED, failed, passed
from sim import FIRMWARE, Chip, Defects, Panel, Raised, SelfTestFault, open_circuit

ORDER = [1, 0, *range(2, 20), *range(23, 43)]
EXTERNAL = [1, 14, 27, 37, 42]
SENSOR = range(28, 37)
END_MARK = -1, "", UNDEF


def starts(rig):
    return [idx for idx, _, result in rig.heard if result == UNDEF]


def at_start_of(rig, wanted, action):
    """Has the status callback call `action` as an item starts, or at the end mark for -1."""
    listen = rig.test.status_callback

    def callback(idx, message, result):
        listen(idx, message, result)
        if (idx, result) == (wanted, UNDEF):
            action()

    rig.test.status_callback = callback


def stop_at(rig, idx):
    at_start_of(rig, idx, lambda: setattr(rig.test, "_stop", True))


def test_the_result_codes_are_plain_integers_with_their_texts():
    texts = {0: "FAIL", 1: "PASS", 2: "NA", 3: "ABORT", 4: "ERROR", 255: "UNDEF"}
    assert trial_runner._RESULT_STR == texts
    assert {getattr(trial_runner.TestResult, text): text for text in texts.values()} == texts
    assert type(trial_runner.TestResult.PASS) is int


def test_the_item_table_names_every_item_and_its_group():
    groups = [
        ("Test Options", "Inspector Options"),
        ("External APP", "ExtApp First"),
        (
            "Chip Upgrade",
            "Chip ID check|Device Information check|Load Firmware|Confirm Firmware|Dynamic Setting|Load Configuration|"
            "Confirm CheckSum|Load PID & THQA|Confirm PID & THQA|T38 User Data|T68 PDS Data|Load & Confirm USB SN",
        ),
        ("External APP", "ExtApp After Chip Upgrade"),
        (
            "HW Test",
            "Voltage/Current Test|Reset Pin Open Test|INT/CHG Pin Test|Processor Test|Power Test|Pin Fault Test|"
            "PTC HW Test|Signal limit Test|H/V sync loss Test|TP sync loss Test|GPIO Test|I2C Test",
        ),
        ("External APP", "ExtApp After HW Test"),
        (
            "Sensor Test",
            "Ref check - 1 region|Ref check - 9 regions|Nodes Detection|Sensor Variant|Delta Limit|Self-cap|Key Array|"
            "MicroDefect|Slope",
        ),
        ("External APP", "ExtApp After Sensor Test"),
        ("Integration Test", "FreeRun Drawing|Fill-In Drawing|False trigger collection|Noise Level"),
        ("External APP", "ExtApp Last"),
    ]
    items = [(group, name) for group, names in groups for name in names.split("|")]
    assert trial_runner.TEST_ITEMS == dict(enumerate(items))


def test_a_new_test_has_fresh_records_and_leaves_the_device_alone(rig):
    rig.station.exchanges.clear()
    test = DeviceTest(rig.agent, rig.profile, device_index=3)
    assert test.mxt is rig.agent and test.xml is rig.profile and test.av is rig.agent.all_vars
    assert (test.device_index, test.av.QVR_DeviceIndex) == (3, 3)
    assert [(each.result, each.message, each.remark) for each in test.si_result] == [UNTOUCHED] * 43
    assert (test.overall_result, test.current_test_index, test._stop) == (UNDEF, -1, False)
    assert test.status_callback is None and test.draw_test_callback is None
    assert rig.station.exchanges == []


def test_a_conclusion_is_on_record_when_the_host_hears_of_it(rig):
    held, heard = rig.test.si_result[5], []
    rig.test.status_callback = lambda *notice: heard.append((notice, held.remark))
    rig.test.set_conclusion(5, ERROR, "message", "remark")
    with pytest.raises(IndexError):
        rig.test.set_conclusion(43, PASS, "", "")
    assert heard == [((5, "message", ERROR), "remark")]
    held.clean()
    assert rig.record(5) == UNTOUCHED


def test_a_good_blank_panel_passes_on_its_first_run_and_again_on_a_second(rig_up):
    rig = rig_up(blank=True)
    controller = rig.station.controller
    for firmware_message in "Pass. Firmware download completed", "Pass. Version match 0x20AA":
        assert rig.run() == PASS
        assert [idx for idx in range(43) if rig.record(idx)[0] != PASS] == EXTERNAL
        assert rig.record(4)[1] == firmware_message
        assert (controller.firmware, controller.stored) == (FIRMWARE, rig.station.good_configuration)


def test_the_host_hears_each_start_and_conclusion_in_order_whatever_fails(rig_up):
    rig = rig_up(panel=Panel(flaws=[open_circuit(4, 3)]), defects=Defects(rails={"3V3": 0}))
    current = []
    at_start_of(rig, 30, lambda: current.append(rig.test.current_test_index))
    assert rig.test.run_all_test() is None

    expected = []
    for idx in ORDER:
        expected.append((idx, "", UNDEF))
        for concluded in range(19, 23) if idx == 19 else [idx]:
            expected.append((concluded, rig.record(concluded)[1], rig.record(concluded)[0]))
    assert rig.heard == [*expected, END_MARK]
    assert {15, 28} <= set(rig.failures())
    assert (current, rig.test.current_test_index, rig.test.overall_result) == ([30], -1, UNDEF)


def test_a_disabled_item_is_na_and_leaves_the_device_alone_even_after_a_pin_fault(rig):
    rig.enable_only().station.exchanges.clear()
    rig.av.QVR_PinFault = True
    assert {rig.item(idx) for idx in METHODS if idx != 0} == {NOT_APPLICABLE}
    assert rig.station.exchanges == []


def test_the_items_that_measure_nothing_pass_and_the_external_applications_are_na(rig):
    rig.enable_only(*range(43)).station.exchanges.clear()
    assert {rig.item(idx) for idx in (9, 10, 12, 13, 23, 24, 25)} == {PASSED}
    assert rig.item(6) == passed("Pass. Use default profile")
    assert rig.test.zuno_external_app(14, "After Chip Upgrade") is True
    assert rig.record(14) == NOT_APPLICABLE
    assert rig.station.exchanges == []


def test_a_pin_fault_bars_the_sensor_items_until_the_host_clears_it(rig_up):
    rig = rig_up(defects=Defects(self_test_faults=(SelfTestFault.PIN,)))
    rig.set("HW_PinFault", Enable=False)
    barred = dict.fromkeys(SENSOR, failed("Fail. Cannot test because pin fault.", "Cannot test because pin fault."))
    assert (rig.run(), rig.failures()) == (FAIL, barred)
    rig.station.defects.self_test_faults = ()
    assert (rig.run(), rig.failures()) == (FAIL, barred)
    assert rig.station.controller.diagnostics.captures == []
    rig.av.QVR_PinFault = False
    assert rig.run() == PASS


def test_a_chip_known_to_be_in_its_bootloader_gets_its_firmware_right_after_item_0(rig_up):
    rig = rig_up(chip=Chip(firmware=None), configuration={})
    rig.av.QVR_isBootloader = True
    assert rig.run() == PASS
    assert starts(rig) == [1, 0, 4, *ORDER[2:], -1]


def test_a_chip_without_firmware_passes_only_on_its_second_run(rig_up):
    rig = rig_up(chip=Chip(firmware=None), configuration={})
    assert [rig.run(), rig.run()] == [FAIL, PASS]


def test_a_stop_from_another_thread_skips_all_but_the_external_and_the_integration_items(rig):
    reached, stopped = threading.Event(), threading.Event()
    at_start_of(rig, 16, lambda: (reached.set(), stopped.wait(60)))
    runner = threading.Thread(target=rig.test.run_all_test)
    runner.start()
    assert reached.wait(60) and rig.test.current_test_index == 16
    rig.test._stop = True
    stopped.set()
    runner.join()

    assert starts(rig) == [1, 0, *range(2, 17), 27, *range(37, 43), -1]
    assert {rig.record(idx) for idx in [*range(17, 27), *SENSOR]} == {UNTOUCHED}
    assert {rig.record(idx)[0] for idx in [16, *range(38, 42)]} == {PASS}
    assert rig.test.get_overall_result() == FAIL


def test_a_stop_lasts_until_the_host_clears_it_and_the_earlier_records_do_not_pass_for_the_panel(rig):
    assert rig.run() == PASS
    records, verdicts = [rig.record(idx) for idx in range(43)], []
    for idx in 1, -1:
        at_start_of(rig, idx, lambda: verdicts.append(rig.test.get_overall_result()))
    rig.heard.clear()
    rig.test._stop = True
    assert rig.run() == FAIL
    assert starts(rig) == [1, 14, 27, *range(37, 43), -1]
    assert rig.test._stop and [rig.record(idx) for idx in range(43)] == records
    rig.test._stop = False
    assert rig.run() == PASS
    assert verdicts == [PASS, FAIL, PASS, PASS]


@pytest.mark.parametrize(
    "enabled, verdict", [([18, 41], PASS), ([19], FAIL), ([20], FAIL), ([21], FAIL), ([22], FAIL), ([36], FAIL)]
)
def test_a_stop_fails_the_run_only_when_it_skips_an_enabled_item(rig, enabled, verdict):
    stop_at(rig.enable_only(*enabled), 18)
    assert rig.run() == verdict


def test_abort_rest_marks_the_enabled_items_without_a_verdict_but_no_integration_item(rig):
    rig.enable_only(16, 17, 18, 20, 26, 27, 36, 38, 41, 42)
    for idx, result in (18, PASS), (26, FAIL), (36, UNDEF):
        rig.test.si_result[idx].result = result
    rig.test.abort_rest(43)
    rig.test.abort_rest(from_idx=17)
    assert rig.heard == [(idx, "Abort", ABORT) for idx in (17, 20, 27, 36, 42)]
    assert rig.record(17) == (ABORT, "Abort", "ABORT\n")


@pytest.mark.parametrize(
    "result, verdict", [(PASS, PASS), (NA, PASS), (UNDEF, PASS), (FAIL, FAIL), (ABORT, FAIL), (ERROR, FAIL), (7, FAIL)]
)
def test_the_verdict_counts_item_0_and_the_enabled_items(rig, result, verdict):
    rig.enable_only(42)
    for idx, expected in (0, verdict), (5, PASS), (42, verdict):
        rig.test.si_result[idx].result = result
        assert rig.test.get_overall_result() == rig.test.overall_result == expected
        rig.test.si_result[idx] = FunctionResult()


def test_an_exception_of_a_callback_reaches_the_host_after_the_end_mark_and_fails_the_run(rig):
    assert rig.run() == PASS
    listen, error, at_end = rig.test.status_callback, LookupError("the host's own"), []

    def fail():
        raise error

    at_start_of(rig, 30, fail)
    at_start_of(rig, -1, lambda: at_end.append(rig.test.get_overall_result()))
    with pytest.raises(LookupError) as raised:
        rig.test.run_all_test()
    assert raised.value is error
    assert rig.heard[-2:] == [(30, "", UNDEF), END_MARK]
    assert (at_end, rig.test.get_overall_result(), rig.test.current_test_index) == ([FAIL], FAIL, -1)
    assert {rig.record(idx)[0] for idx in SENSOR} == {PASS}

    rig.test.status_callback = listen
    assert rig.run() == PASS


def test_an_interrupt_in_the_transport_ends_the_run(rig):
    rig.station.inject(Raised(KeyboardInterrupt()), when=rig.station.reads(37))
    with pytest.raises(KeyboardInterrupt):
        rig.test.run_all_test()
    assert rig.heard[-2:] == [(28, "", UNDEF), END_MARK]
    assert (rig.failures(), rig.test.get_overall_result()) == ({}, FAIL)


def test_a_callback_that_takes_the_records_away_gets_an_error_and_no_crash(rig):
    at_start_of(rig, 3, rig.test.si_result.clear)
    with pytest.raises(IndexError):
        rig.test.run_all_test()
    assert rig.heard[-1] == END_MARK
