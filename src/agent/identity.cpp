/*
 * Reads who the controller is from the tool's "-i" lines and keeps it in `all_vars`.
 * `read_identity` does the parsing for both callers: `get_chip_basic_information` only merges what
 * it finds, while `get_chip_profile` also starts the self test, gathers messages and insists on a
 * family id from its own output. `clear_current_chip_info` belongs before a change of panel, since
 * absent lines leave old values standing.
 */
#include "agent/device_agent.h"

#include "agent/line_patterns.h"
#include "base/text.h"
#include "python/clock.h"
#include "python/unicode.h"
#include "records/object_types.h"
#include "tool/tool_lines.h"

namespace kesto {
namespace {

constexpr int profile_tries = 2;
constexpr python::Seconds profile_retry_pause{1.0};

// A name holds letters and digits of any script, white space and hyphens, and nothing else. The pattern reads the
// classes of the line's characters, and the name is cut from the line itself.
std::optional<std::string> chip_name(std::string_view line) {
  static const Pattern name_line = line_pattern(R"(Found ([\w\s\-]+) device)");
  // The match is made on this copy but its offsets are applied to `line`, so both must agree byte
  // for byte in position.
  const std::string classes = python::as_ascii_classes(line);
  const auto match = name_line.search(classes);
  if (!match) return std::nullopt;
  // The group also takes in white space around the name, which is trimmed while the view still
  // points into `classes`; the offset is then the distance from its start.
  const std::string_view name = trim(std::string_view(classes).substr(match->position(1), (*match)[1].size()));
  return std::string(line.substr(static_cast<std::size_t>(name.data() - classes.data()), name.size()));
}

// Takes the lines of "-i" into the record; a field whose line is absent keeps its value. Tells whether the family was
// among them.
bool read_identity(const std::vector<std::string>& lines, const python::Ref<AllVariables>& av) {
  static const Pattern address_line = line_pattern(R"(Selected slave Addr:\s+([0-9a-f]+))");
  static const Pattern family_line = line_pattern(R"(Family ID:\s+0x([0-9a-f]+))");
  static const Pattern variant_line = line_pattern(R"(Variant ID:\s+0x([0-9a-f]+))");
  static const Pattern version_line = line_pattern(R"(Combined Version:\s+0x([0-9a-f]+))");
  static const Pattern x_line = line_pattern(R"(Matrix Size X:\s+([0-9]+))");
  static const Pattern y_line = line_pattern(R"(Matrix Size Y:\s+([0-9]+))");

  bool family_seen = false;
  for (const std::string& line : lines) {
    // Lines after this one are not read, but fields taken from earlier lines stay in the record.
    if (contains(line, tool_line::no_device)) {
      av->QVR_isDetectChip = false;
      break;
    }
    // The first pattern that fits claims the line, so a line fills the fields of one branch at
    // most.
    if (const auto address = find_hex(address_line, line)) {
      av->QVR_SlaveAddress = *address & 0xFF;
    } else if (contains(line, tool_line::protocol)) {
      av->QVR_Bus = Protocol::OBP;
    } else if (const auto name = chip_name(line)) {
      av->QVR_ChipName = *name;
    } else if (const auto family = find_hex(family_line, line)) {
      av->QVR_FamilyID = *family;
      family_seen = true;
    } else if (const auto variant = find_hex(variant_line, line)) {
      av->QVR_VariantID = *variant;
    } else if (const auto version = find_hex(version_line, line)) {
      // The upper 16 bits are the firmware and the lower 16 the configuration: 0x00100203 gives
      // 0x0010 and 0x0203.
      av->QVR_FWVersion = *version >> 16 & 0xFFFF;
      av->QVR_CFGVersion = *version & 0xFFFF;
    } else if (const auto x = find_decimal(x_line, line)) {
      av->QVR_ChipX = *x;
    } else if (const auto y = find_decimal(y_line, line)) {
      av->QVR_ChipY = *y;
    }
  }
  return family_seen;
}

}  // namespace

// The chip name, bus and matrix size keep their values until new lines replace them.
void DeviceAgent::clear_current_chip_info() {
  all_vars->QVR_FamilyID = 0;
  all_vars->QVR_VariantID = 0;
  all_vars->QVR_RevisionID = 0;
  all_vars->QVR_FWVersion = 0;
  all_vars->QVR_CFGVersion = 0;
  all_vars->QVR_Checksum = 0;
  all_vars->QVR_PID = 0;
  all_vars->QVR_UID.clear();
  all_vars->QVR_SlaveAddress = 0;
  all_vars->QVR_isDetectChip = false;
  all_vars->QVR_isBootloader = false;
  all_vars->bGotUpdatedControllerInfo = false;
  sensor = python::Ref<NodeFrame>::make();
}

// True even when no device answered; the outcome shows in the record alone.
bool DeviceAgent::get_chip_basic_information() {
  run({"-i"}, usual_timeout);
  read_identity(msg.to_vector(), all_vars);
  return true;
}

bool DeviceAgent::get_chip_profile() {
  const SelfTestObjectType self_test = all_vars->SelfTestObjControl;
  // The self-test words are built from the object's current first byte, so it has to be read
  // before the command is put together. Without it nothing is sent, and `message` stays as it was.
  const auto control = get_object_data(static_cast<Int>(self_test), 0, 1, 0);
  if (!control || control->empty()) return false;

  const Words words = joined({
      {"-KOLV", "-i", "-activearea", read_word(t8_acquisition, 0), "1", read_word(t15_key_array, 0), "1", "-pid",
       "-uid"},
      self_test_words(self_test, control->front()),
      report_all_words(),
      {"-mt*=0.6"},
  });
  for (int attempt = 0; attempt < profile_tries; ++attempt) {
    if (attempt > 0) python::sleep(profile_retry_pause);
    all_vars->QVR_isBootloader = false;
    // Emptied for each try, so that messages of a failed one do not count.
    message = {};
    run(words, usual_timeout, /*with_messages=*/true);
    // The record may still hold the panel before this one: only this output's own identity counts.
    const bool identified = read_identity(msg.to_vector(), all_vars);
    if (find_keyword(tool_line::no_device)) return false;
    // A family id of 0 is treated like a missing one and leads to another try.
    if (identified && all_vars->QVR_FamilyID != 0) return true;
  }
  return false;
}

}  // namespace kesto
