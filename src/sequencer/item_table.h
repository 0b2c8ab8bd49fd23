// The 43 test items, and the order in which a run takes them.
#pragma once

#include "sequencer/inspection.h"

#include <array>
#include <string_view>

namespace kesto {

// The items of a group share their place in the contract of the run driver.
struct ItemGroup {
  std::string_view name;
  // When false, perform runs the test whatever the profile says. The profile's answer still counts
  // in abort_rest, in the overall result, and when a stop skips the item.
  bool has_switch = true;    // An item that the profile does not enable is NA.
  // This is looked at only after the switch, and the test function is then not called at all.
  bool needs_pins = false;   // After a pin fault the item fails untested.
  // Skipping an enabled item also marks the run as broken off, which makes the overall result
  // FAIL.
  bool heeds_stop = true;    // The stop flag skips the item.
  // Even then only an enabled item whose record is UNDEF or NA is marked.
  bool is_abortable = true;  // `abort_rest` may mark the item.
};

namespace group {
// No switch, because this item is where a missing profile is noticed, and with such a profile
// every switch is off. It still heeds the stop flag.
inline constexpr ItemGroup options{.name = "Test Options", .has_switch = false};
// These start even after a stop and conclude NA. As NA is no verdict, abort_rest can mark them if
// the profile enables them.
inline constexpr ItemGroup external{.name = "External APP", .has_switch = false, .heeds_stop = false};
inline constexpr ItemGroup chip{.name = "Chip Upgrade"};
inline constexpr ItemGroup hardware{.name = "HW Test"};
// The one group that a pin fault bars, so its items fail with that reason instead of measuring.
inline constexpr ItemGroup sensor{.name = "Sensor Test", .needs_pins = true};
// After a stop these items still run, and abort_rest leaves their records as they are.
inline constexpr ItemGroup integration{.name = "Integration Test", .heeds_stop = false, .is_abortable = false};
}  // namespace group

// The fields are filled by position in the table below, so their order here must match the order
// there.
struct TestItem {
  ItemGroup group;
  std::string_view name;
  // A pointer to a member of Inspection, which perform calls on the Inspection that it builds for
  // the item. A null one cannot be called, so run_item sends item 19 to zuno_hardware_integrate
  // instead.
  Conclusion (Inspection::*test)() const = nullptr;  // Null for the four items of the self test.
  const char* method = nullptr;                      // The host's name for it, unless that takes arguments.

  // False for the items that give a fixed PASS without touching the chip. A null pointer equals
  // neither function, so the four items of the self test count as measuring.
  bool measures() const { return test != &Inspection::pass_unmeasured && test != &Inspection::dynamic_setting; }
};

// The position is the item's index, here and in the profile's TEST_SECTION.
inline constexpr std::array<TestItem, 43> test_items{{
    {group::options, "Inspector Options", &Inspection::inspector_options, "check_inspector_options"},
    {group::external, "ExtApp First", &Inspection::external_app},
    {group::chip, "Chip ID check", &Inspection::ic_version_check, "zuno_ic_version_check"},
    {group::chip, "Device Information check", &Inspection::device_information, "zuno_device_information"},
    {group::chip, "Load Firmware", &Inspection::firmware_upgrade},
    {group::chip, "Confirm Firmware", &Inspection::firmware_check, "zuno_firmware_check"},
    {group::chip, "Dynamic Setting", &Inspection::dynamic_setting, "zuno_dynamic_setting"},
    {group::chip, "Load Configuration", &Inspection::config_load, "zuno_config_load"},
    {group::chip, "Confirm CheckSum", &Inspection::config_check, "zuno_config_check"},
    {group::chip, "Load PID & THQA", &Inspection::pass_unmeasured, "zuno_pidthqa_load"},
    {group::chip, "Confirm PID & THQA", &Inspection::pass_unmeasured, "zuno_pidthqa_check"},
    {group::chip, "T38 User Data", &Inspection::t38_test, "zuno_t38_test"},
    {group::chip, "T68 PDS Data", &Inspection::pass_unmeasured, "zuno_t68_test"},
    {group::chip, "Load & Confirm USB SN", &Inspection::pass_unmeasured, "zuno_usb_serial"},
    {group::external, "ExtApp After Chip Upgrade", &Inspection::external_app},
    {group::hardware, "Voltage/Current Test", &Inspection::voltage_current, "zuno_voltage_current"},
    {group::hardware, "Reset Pin Open Test", &Inspection::reset_pin, "zuno_reset_pin"},
    {group::hardware, "INT/CHG Pin Test", &Inspection::int_test, "zuno_int_test"},
    {group::hardware, "Processor Test", &Inspection::t6_msg, "zuno_t6_msg"},
    {group::hardware, "Power Test"},
    {group::hardware, "Pin Fault Test"},
    {group::hardware, "PTC HW Test"},
    {group::hardware, "Signal limit Test"},
    {group::hardware, "H/V sync loss Test", &Inspection::pass_unmeasured, "zuno_hvsync"},
    {group::hardware, "TP sync loss Test", &Inspection::pass_unmeasured, "zuno_tpsync"},
    {group::hardware, "GPIO Test", &Inspection::pass_unmeasured, "zuno_gpio"},
    {group::hardware, "I2C Test", &Inspection::i2c_address, "zuno_i2c_address"},
    {group::external, "ExtApp After HW Test", &Inspection::external_app},
    {group::sensor, "Ref check - 1 region", &Inspection::signal_limit_ref, "zuno_signal_limit_ref"},
    {group::sensor, "Ref check - 9 regions", &Inspection::signal_limit_ref_9region, "zuno_signal_limit_ref_9region"},
    {group::sensor, "Nodes Detection", &Inspection::nodes_detect, "zuno_nodes_detect"},
    {group::sensor, "Sensor Variant", &Inspection::sensor_variant, "zuno_sensor_variant"},
    {group::sensor, "Delta Limit", &Inspection::signal_limit_delta, "zuno_signal_limit_delta"},
    {group::sensor, "Self-cap", &Inspection::selfcap, "zuno_selfcap"},
    {group::sensor, "Key Array", &Inspection::key_array, "zuno_key_array"},
    {group::sensor, "MicroDefect", &Inspection::microdefect, "zuno_microdefect"},
    {group::sensor, "Slope", &Inspection::slope, "zuno_slope"},
    {group::external, "ExtApp After Sensor Test", &Inspection::external_app},
    {group::integration, "FreeRun Drawing", &Inspection::freerun, "zuno_freerun"},
    {group::integration, "Fill-In Drawing", &Inspection::filldraw, "zuno_filldraw"},
    {group::integration, "False trigger collection", &Inspection::false_trigger, "zuno_false_trigger"},
    {group::integration, "Noise Level", &Inspection::noise_level, "zuno_noise_level"},
    {group::external, "ExtApp Last", &Inspection::external_app},
}};

// Signed, to match the signed indices of the loops. It follows the size written in the array's
// type, so a new item needs that number raised too; a number raised without an entry leaves a last
// item with a null test.
inline constexpr Int item_count = std::ssize(test_items);
// This and the three below are positions in test_items. An entry inserted before one of them
// shifts it, and then the constant, run_order and the profile's numbering must move together.
inline constexpr Int options_item = 0;
// DeviceTest::inspection reads this item's record, so the items after it learn whether the chip ID
// failed.
inline constexpr Int chip_id_item = 2;
// Also started out of turn, right after the options item, when the chip is in its bootloader.
inline constexpr Int firmware_item = 4;
inline constexpr Int self_test_item = 19;  // Its step concludes the three items after it too.

// Item 1 comes before item 0, so the order is not simply ascending. Items 20 to 22 are left out
// because the step of item 19 concludes them, which gives 40 steps for 43 items. Any other item
// missing here would never start in a run and would keep its old record.
inline constexpr auto run_order = std::to_array<Int>({
    1,  0,                                               //
    2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,  //
    15, 16, 17, 18, 19, 23, 24, 25, 26, 27,              //
    28, 29, 30, 31, 32, 33, 34, 35, 36, 37,              //
    38, 39, 40, 41, 42,
});

}  // namespace kesto
