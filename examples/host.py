"""A small host: what an application does with the modules to test one panel."""

from functools import partial

from model.kesto_model.device_agent import DeviceAgent
from model.kesto_model.profile_config import ProfileConfig
from model.kesto_model.stroke_check import StrokeCheck
from model.kesto_model.trial_runner import _RESULT_STR, TEST_ITEMS, DeviceTest, TestResult


def set_up(profile_file, work_dir, ask_operator, port=""):
    """A test of the panel at `port`. `ask_operator(mode, patterns)` tells the operator what to draw."""
    agent = DeviceAgent("", work_dir)
    agent.all_vars.QVR_UsbPort = port
    agent.get_chip_basic_information()
    agent.prepare_fundamental_data()

    test = DeviceTest(agent, ProfileConfig(profile_file))
    test.draw_test_callback = partial(judge_drawing, test, ask_operator)
    return test


def judge_drawing(test, ask_operator, mode, patterns, timeout, screen):
    ask_operator(mode, patterns)
    layout = test.av.ScreenList[screen]
    points = StrokeCheck.collect_touch_points(test.mxt, timeout, layout.screen_X_Range, layout.screen_Y_Range)
    # A collection that failed, or a panel that is gone, gives no points either, and must not pass for untouched.
    if not test.mxt.find_keyword("Stop message report") or test.mxt.read_live_slave_address() is None:
        return False, "Touches could not be collected"

    if mode == "freerun":
        counted, least = test.xml.freerun_is_touch_count(screen), test.xml.freerun_touch_count_pass(screen)
        return StrokeCheck.judge_freerun(points, counted, least)
    if mode == "drawing":
        return StrokeCheck.judge_fill_in_draw(points, patterns)
    return StrokeCheck.judge_false_trigger(points)


def print_conclusion(idx, message, result):
    if result != TestResult.UNDEF:  # That is the start of an item, or the end of the run.
        print(f"{idx:2}  {TEST_ITEMS[idx][1]:26} {_RESULT_STR[result]:5} {message}".rstrip(), flush=True)


def run(test):
    """Prints each item as it concludes, the remarks of those that failed, and the verdict. True for a good panel."""
    test.status_callback = print_conclusion
    test.run_all_test()

    for idx, record in enumerate(test.si_result):
        if record.result == TestResult.FAIL:
            print(f"\n{TEST_ITEMS[idx][1]}: {record.remark}", end="")
    verdict = test.get_overall_result()
    print(f"\nVerdict: {_RESULT_STR[verdict]}")
    return verdict == TestResult.PASS
