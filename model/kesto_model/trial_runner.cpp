/*
 * Publishes the test sequencer to Python as the module trial_runner: the verdicts, the item table,
 * the record of one item and DeviceTest, which runs the items. The methods with arguments or
 * behaviour of their own are listed by hand; those that just run one item are generated from
 * test_items at the end. Both the TEST_ITEMS dictionary and the generated methods number the items
 * by their position in that table.
 */
#include "sequencer/device_test.h"

#include <fmt/format.h>

#include "python/publish.h"
#include "sequencer/item_table.h"

using namespace kesto;
using python::Default;

PYBIND11_MODULE(trial_runner, handle) {
  python::Module m(handle, "The test sequencer: 43 items over one device, by the settings of one profile.");
  m.require("device_facts");
  m.require("node_frame");

  m.constant_class("TestResult", "The verdict of an item, or of a run.",
                   {
                       {KESTO_CONSTANT(TestResult, FAIL)},
                       {KESTO_CONSTANT(TestResult, PASS)},
                       {KESTO_CONSTANT(TestResult, NA)},
                       {KESTO_CONSTANT(TestResult, ABORT)},
                       {KESTO_CONSTANT(TestResult, ERROR)},
                       {KESTO_CONSTANT(TestResult, UNDEF)},
                   });

  const python::Dict<TestResult, std::string_view> result_texts;
  for (const auto& [result, text] : result_names) result_texts.set(result, text);
  m.constant("_RESULT_STR", result_texts);

  const python::Dict<Int, std::pair<std::string_view, std::string_view>> items;
  // The key is the item's position, the same number that the generated methods pass to run_item. A
  // row inserted into test_items shifts all later numbers, and the docstrings below, which name
  // items 4, 19 to 22 and 38 to 41, would no longer fit.
  for (Int idx = 0; const TestItem& item : test_items) items.set(idx++, {item.group.name, item.name});
  m.constant("TEST_ITEMS", items);

  python::Class<FunctionResult>(m, "FunctionResult", "The record of one item: its verdict, a line and a report.")
      .init<>()
      .field(KESTO_FIELD(FunctionResult, result))
      .field(KESTO_FIELD(FunctionResult, message))
      .field(KESTO_FIELD(FunctionResult, remark))
      .method("clean", &FunctionResult::clean, "Goes back to NA and two empty texts.");

  // Kept in a variable because the loop at the end adds further methods to this class.
  python::Class<DeviceTest> test(
      m, "DeviceTest",
      "Tests the device of an agent. Calls status_callback(idx, message, result) at each start "
      "and conclusion, and draw_test_callback(mode, patterns, timeout, screen) to draw.");
  // As an example of abort_rest, from index 10 an enabled item 12 without a verdict becomes ABORT,
  // while one that already has PASS keeps it. A PASS from get_overall_result does not prove that
  // anything ran, since it is also the answer before the first run.
  test.init<AgentHandle, ProfileHandle, Int>("mxt", "xml", Default{"device_index", 0})
      .field(KESTO_FIELD(DeviceTest, mxt))
      .field(KESTO_FIELD(DeviceTest, xml))
      .field(KESTO_FIELD(DeviceTest, av))
      .field(KESTO_FIELD(DeviceTest, device_index))
      .field(KESTO_FIELD(DeviceTest, si_result))
      .field(KESTO_FIELD(DeviceTest, overall_result))
      .field(KESTO_FIELD(DeviceTest, current_test_index))
      .field(KESTO_FIELD(DeviceTest, draw_test_callback))
      .field(KESTO_FIELD(DeviceTest, status_callback))
      .field("_stop", &DeviceTest::stop)
      .method("run_all_test", &DeviceTest::run_all_test,
              "Runs the items in their order. While _stop is set, only the external ones and 38 to 41 run.")
      .method("abort_rest", &DeviceTest::abort_rest,
              "Marks ABORT the enabled items from this index on that have no verdict, but never 38 to 41.", "from_idx")
      .method("get_overall_result", &DeviceTest::get_overall_result,
              "FAIL when an enabled item failed or the last run was broken off; else PASS, also before any run.")
      .method("set_conclusion", &DeviceTest::set_conclusion, "Writes an item's record and tells status_callback.",
              "idx", "result", "message", "remark")
      .method("get_reference", &DeviceTest::get_reference,
              "Captures a frame of references at a charge time (-1: the chip's own), as the profile asks.", "datatype",
              "var_name", "custom_ct", "force_p2p", "screen")
      .method("zuno_external_app", &DeviceTest::zuno_external_app,
              "Concludes the item NA: no external application is run.", "idx", "label")
      .method("zuno_firmware_upgrade", &DeviceTest::zuno_firmware_upgrade,
              "Runs item 4, Load Firmware; with force, also when the version matches.", Default{"force", false})
      .method("zuno_hardware_integrate", &DeviceTest::zuno_hardware_integrate,
              "Runs the self test, and concludes items 19 to 22; false when one fails.");

  // The loop counts to item_count but reads test_items, so the count must not exceed the number of
  // rows.
  for (Int idx = 0; idx < item_count; ++idx) {
    const TestItem& item = test_items[idx];
    // An item without a method name keeps its number and its entry in TEST_ITEMS, and just gets no
    // method from this loop.
    if (item.method == nullptr) continue;
    const char* const outcome = item.measures() ? "false when it fails" : "it measures nothing";
    const std::string doc = fmt::format("Runs item {}, {}; {}.", idx, item.name, outcome);
    // The index is captured by value, because the loop variable is gone by the time Python calls
    // the method.
    test.method(
        item.method, [idx](const DeviceTest& self) { return self.run_item(idx); }, doc.c_str());
  }
}
