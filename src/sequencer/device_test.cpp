/*
 * Takes one panel through the items of run_order and turns each outcome into a record and a call
 * to the host. In a run, step weighs the stop flag, start_item announces the index, and run_item
 * leads to the test, whose conclusion set_conclusion writes into si_result. The overall result,
 * abort_rest and the chip ID flag of a later Inspection are all read back from those records, so
 * they depend on what has been concluded by then.
 */
#include "sequencer/device_test.h"

#include <algorithm>

#include "base/cleanup.h"
#include "sequencer/item_table.h"

namespace kesto {
namespace {

// NA counts here beside UNDEF, so an enabled item that concluded NA does not spoil the overall
// result, yet abort_rest may still turn it into ABORT.
bool has_no_verdict(TestResult result) { return result == TestResult::NA || result == TestResult::UNDEF; }

}  // namespace

DeviceTest::DeviceTest(const AgentHandle& agent, const ProfileHandle& profile, Int index)
    : mxt(agent), xml(profile), av(agent.all_vars()), device_index(index) {
  av->set_device_index(index);
  // Every index gets its record up front, since set_conclusion assigns into an existing record and
  // never adds one.
  for (Int idx = 0; idx < item_count; ++idx) si_result.append(python::Ref<FunctionResult>::make());
}

void DeviceTest::run_all_test() {
  broken_off_ = false;
  const auto run = [&] {
    try {
      run_sequence();
    } catch (...) {
      broken_off_ = true;
      throw;
    }
  };
  with_cleanup(run, [&] { set_current(no_item); });
}

void DeviceTest::run_sequence() {
  mxt.clear_messages();  // They may hold the self test of the panel before.
  if (xml.get(setting::inspector_use_one_set_ref)) {
    // The items would take the frames of the panel before for their own.
    const auto store = mxt.sensor();
    store->Touch_Ref = {};
    store->Touch_Ref2 = {};
  }
  for (const Int idx : run_order) {
    step(idx);
    // A chip in its bootloader can tell nothing until it has firmware.
    if (idx == options_item && av->QVR_isBootloader) start_item(firmware_item);
  }
}

void DeviceTest::step(Int idx) {
  if (!stop || !test_items[idx].group.heeds_stop) {
    start_item(idx);
  } else if (idx == self_test_item ? enabled_self_tests().any() : xml.get_test_enable(idx)) {
    broken_off_ = true;
  }
}

void DeviceTest::start_item(Int idx) {
  set_current(idx);
  run_item(idx);
}

void DeviceTest::set_current(Int idx) {
  current_test_index = idx;
  if (status_callback) status_callback(idx, "", TestResult::UNDEF);
}

void DeviceTest::abort_rest(Int from_idx) const {
  // A start of no_item (-1) is raised to 0 and so covers the whole table.
  for (Int idx = std::max<Int>(from_idx, 0); idx < item_count; ++idx) {
    if (test_items[idx].group.is_abortable && has_no_verdict(si_result.at(idx)->result) && xml.get_test_enable(idx)) {
      set_conclusion(idx, TestResult::ABORT, "Abort", "ABORT\n");
    }
  }
}

TestResult DeviceTest::get_overall_result() {
  bool passed = !broken_off_;
  for (Int idx = 0; passed && idx < item_count; ++idx) {
    if (!xml.get_test_enable(idx)) continue;
    const TestResult result = si_result.at(idx)->result;
    // ABORT is neither of these, so an aborted item fails the panel as FAIL does.
    passed = result == TestResult::PASS || has_no_verdict(result);
  }
  return overall_result = passed ? TestResult::PASS : TestResult::FAIL;
}

void DeviceTest::set_conclusion(Int idx, TestResult result, const std::string& message,
                                const std::string& remark) const {
  *si_result.at(idx) = {result, message, remark};
  if (status_callback) status_callback(idx, message, result);
}

bool DeviceTest::conclude(Int idx, const Conclusion& conclusion) const {
  set_conclusion(idx, conclusion.result, conclusion.message, conclusion.remark);
  return conclusion.result != TestResult::FAIL;
}

Inspection DeviceTest::inspection() const {
  const bool chip_id_failed = si_result.at(chip_id_item)->result == TestResult::FAIL;
  return {mxt, xml, av, draw_test_callback, chip_id_failed, full_charge_frames_};
}

// The contract of every item.
bool DeviceTest::perform(Int idx, const std::function<Conclusion(const Inspection&)>& test) const {
  const ItemGroup& group = test_items.at(idx).group;
  // The switch is asked before the pin fault, so a disabled sensor item is NA, not FAIL, on a
  // panel with a pin fault.
  if (group.has_switch && !xml.get_test_enable(idx)) return conclude(idx, not_applicable());
  if (group.needs_pins && av->QVR_PinFault) {
    constexpr std::string_view reason = "Cannot test because pin fault.";
    return conclude(idx, fail(reason, reason));
  }
  return conclude(idx, test(inspection()));
}

bool DeviceTest::run_item(Int idx) const {
  return idx == self_test_item ? zuno_hardware_integrate() : perform(idx, test_items.at(idx).test);
}

bool DeviceTest::zuno_external_app(Int idx, const python::Object& /*label*/) const {
  return conclude(idx, not_applicable());
}

bool DeviceTest::zuno_firmware_upgrade(bool force) const {
  // The switch in perform still applies: force overrides a matching version, not a disabled item.
  return perform(firmware_item, [force](const Inspection& test) { return test.load_firmware(force); });
}

DeviceTest::SelfTests DeviceTest::enabled_self_tests() const {
  SelfTests enabled;
  for (int i = 0; i < std::ssize(enabled); ++i) enabled[i] = xml.get_test_enable(self_test_item + i);
  return enabled;
}

bool DeviceTest::zuno_hardware_integrate() const {
  const auto enabled = enabled_self_tests();
  const SelfTestConclusions found = enabled.any() ? inspection().hardware_integrate() : SelfTestConclusions();
  bool passed = true;
  for (int i = 0; i < std::ssize(found); ++i) {
    // The conclusion comes first in the condition, so all four records are written even after a
    // FAIL. With only item 20 enabled, the self test runs once and items 19, 21 and 22 become NA.
    if (!conclude(self_test_item + i, enabled[i] ? found[i] : not_applicable())) passed = false;
  }
  return passed;
}

}  // namespace kesto
