// The items that ask whether a chip is there, and whether it is the right one.
#include "sequencer/inspection.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include "agent/line_patterns.h"
#include "base/text.h"
#include "records/object_types.h"

namespace kesto {

// Asks again when the charge time did not come, or when a read of its own gives another one: the record would keep
// an old or a changed one, at which a crack can read as sound. The second answer is held to the same test.
bool Inspection::read_chip_profile() const {
  const auto has_charge_time = [](std::string_view line) { return find_charge_time(line).has_value(); };
  const auto charge_time_holds = [&] {
    if (!std::ranges::any_of(mxt.msg(), has_charge_time)) return false;
    const std::optional<Bytes> read = mxt.get_object_data(t8_acquisition, 0, 1);
    return read && !read->empty() && read->front() == av->QVR_ChargeTime;
  };
  return (mxt.get_chip_profile() && charge_time_holds()) || (mxt.get_chip_profile() && charge_time_holds());
}

Conclusion Inspection::inspector_options() const {
  // With a file that is missing or holds no profile every item is off, and the panel would pass untested.
  if (!xml.xml_path().value_or(Path()).empty() && !xml.has_profile()) return fail("Profile not found");

  if (xml.get(setting::inspector_reset_before_test) && mxt.reset().code == ResetCode::in_bootloader) {
    return {TestResult::PASS, "In bootloader (will upgrade)", "PASS\n"};
  }
  if (!read_chip_profile() && !av->QVR_isBootloader) {
    // The record may still describe the panel before this one.
    mxt.clear_current_chip_info();
    mxt.get_chip_basic_information();
  }
  if (av->QVR_FamilyID == 0 && !av->QVR_isBootloader) {
    return {TestResult::FAIL, "No chip detected", "FAIL\n    No chip.\n"};
  }
  return pass();
}

Conclusion Inspection::ic_version_check() const {
  const auto differs = [&](const Setting<bool>& check, const Setting<Int>& expected, Int id) {
    return xml.get(check) && id != xml.get(expected);
  };
  const std::string ids =
      fmt::format("FID:{:02X} VID:{:02X} RID:{:02X}", av->QVR_FamilyID, av->QVR_VariantID, av->QVR_RevisionID);

  // Each check asks the profile, whether or not an earlier one has failed.
  const bool family_differs = differs(setting::ic_check_family, setting::ic_family_id, av->QVR_FamilyID);
  const bool variant_differs = differs(setting::ic_check_variant, setting::ic_variant_id, av->QVR_VariantID);
  const bool revision_differs = differs(setting::ic_check_revision, setting::ic_revision_id, av->QVR_RevisionID);
  if (family_differs || variant_differs || revision_differs) return fail(ids, ids);
  return pass(ids, ids);
}

Conclusion Inspection::device_information() const {
  const std::string status = av->QVR_EngSampleStatus;
  const std::string grade = av->QVR_TmpGrade;

  std::vector<std::string> findings;
  if (xml.get(setting::dev_only_production) && !contains(status, "0x11")) {
    findings.push_back("Not production released part: " + status);
  }
  if (xml.get(setting::dev_check_temp_grade) &&
      !contains_ignoring_case(grade, fmt::format("0x{:02X}", xml.get(setting::dev_temp_grade)))) {
    findings.push_back("Temperature grade mismatch: " + grade);
  }
  if (findings.empty()) return pass();
  const std::string lines = fmt::to_string(fmt::join(findings, "\n"));
  return fail(lines + "\n", lines);
}

Conclusion Inspection::t38_test() const {
  const Int start = xml.get(setting::t38_start_byte);
  const Int count = xml.get(setting::t38_num_byte);
  const auto block = mxt.get_object_data(t38_user_data, start, count);
  if (!block) return fail("Cannot read T38");
  if (!xml.get(setting::t38_is_check)) return pass();

  const std::string test_data = xml.get(setting::t38_test_data);
  const Bytes expected = mxt.parse_hex_bytes(test_data);
  const Int position = xml.get(setting::t38_test_data_start);
  // Test data that cannot be read would otherwise match any chip.
  const bool is_comparable = position >= 0 && (!expected.empty() || trim(test_data).empty());
  const auto matches = [&](const Bytes& read) {
    return std::ranges::equal(slice(read, position, expected.size()), expected);
  };
  if (!is_comparable || !matches(*block)) return fail("T38 data mismatch");

  // One changed byte on the bus can make stale data match, so the match must hold for a second read too.
  const auto again = mxt.get_object_data(t38_user_data, start, count);
  if (!again) return fail("Cannot read T38");
  if (!matches(*again)) return fail("T38 data mismatch");
  return pass();
}

Conclusion Inspection::i2c_address() const {
  const Int expected = xml.get(setting::hw_i2c_addr);
  const auto live = mxt.read_live_slave_address();
  if (!live) return fail("Chip not responding", "Chip not responding on I2C. Check connection.");
  av->QVR_SlaveAddress = *live;
  if (*live != expected) return fail(fmt::format("Addr 0x{:02X} != 0x{:02X}", *live, expected));
  return pass(fmt::format("Slave addr: 0x{:02X}", expected), fmt::format("Slave addr 0x{:02X}", expected));
}

}  // namespace kesto
