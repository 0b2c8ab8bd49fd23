#include "agent/device_agent.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/cleanup.h"
#include "records/selfcap_report.h"

namespace kesto {
namespace {

using enum NodeFrameType;

constexpr double timeout_per_frame = 20;
constexpr std::string_view forbidden_in_file_names = R"(\/:*?"<>|)";

std::optional<std::string_view> capture_word(NodeFrameType kind) {
  switch (kind) {
    case Reference:
    case Reference2:
    case KeyRef:
      return "-refs";
    case Delta:
    case KeyDelta:
      return "-deltas";
    case GKeyRef:
      return "-refgkey";
    case GKeyDelta:
      return "-deltagkey";
    default:
      return std::nullopt;
  }
}

}  // namespace

// Agents of different indexes or ports can share a work directory.
Path DeviceAgent::unique_tmp_name() const {
  const Int index = all_vars->QVR_DeviceIndex;
  std::string port = all_vars->usb_port();
  if (port.empty()) port = fmt::format("dev{:02X}", index);
  for (const char forbidden : forbidden_in_file_names) std::ranges::replace(port, forbidden, '_');
  return python::from_python<Path>(python::Object(work_dir)) / to_path(fmt::format("sensor_{:02X}_{}", index, port));
}

bool DeviceAgent::collect_sensor(NodeFrameType datatype, Int num_frames, Int screen) {
  const Path path = unique_tmp_name();
  discard_file(path);
  const auto word = capture_word(datatype);
  // A file that will not go could not be told from a new one, and holds an earlier panel's frames.
  if (!word || is_file(path)) return false;

  const auto capture = [&] {
    const Words words{"-activearea", "-binaryfile", fmt::format("{}={}", *word, num_frames), to_text(path)};
    // A write that failed, on a full disk, leaves a file with only the first frames.
    const bool completed = do_command(words, timeout_per_frame * static_cast<double>(num_frames));
    return completed && is_file(path) ? read_file(path) : Bytes();
  };
  const Bytes raw = with_cleanup(capture, [&] { discard_file(path); });

  const Int touch_screen = is_key_array_only(datatype, screen) ? screen_all : screen;
  const Int frame_count = sensor->parse_binary(raw, datatype, touch_screen, all_vars).frame_count;
  if (frame_count <= 0) return false;
  if (touch_screen != screen_all && !has_own_frames(datatype)) {
    cal_statistic(datatype, frame_count, screen, NodeFilter());
  }
  return true;
}

bool DeviceAgent::get_selfcap_ref_delta() {
  run({"-refsc", "[console]", "-deltasc", "[console]"}, usual_timeout);
  const bool any_values = sensor->parse_selfcap(msg.to_vector());
  // With one report lost, its arrays would be empty, and so never judged.
  return any_values && find_keyword(selfcap_references_title) && find_keyword(selfcap_deltas_title);
}

}  // namespace kesto
