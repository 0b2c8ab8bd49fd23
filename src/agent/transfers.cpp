#include "agent/device_agent.h"

#include <fmt/format.h>

#include "loaders/loader_messages.h"
#include "tool/tool_lines.h"

namespace kesto {
namespace {

// What a line of the tool means for a download. The first of a list that is found decides.
struct DownloadVerdict {
  std::string_view keyword;
  bool ok;
  std::string_view text;
};

constexpr std::string_view download_completed = "Firmware download completed";

constexpr DownloadVerdict controller_done{loader_message::firmware_downloaded, true, download_completed};
constexpr DownloadVerdict bridge_done{"Downloading firmware update... DONE", true, download_completed};
constexpr DownloadVerdict no_bootloader{loader_message::no_bootloader, false, "Enter bootloader failed"};
constexpr DownloadVerdict bad_file{loader_message::file_error, false, "File error"};
constexpr DownloadVerdict unsupported{"Could not identify any support", false, "No supported device"};

Outcome judge_download(const DeviceAgent& agent, std::initializer_list<DownloadVerdict> verdicts) {
  for (const DownloadVerdict& verdict : verdicts) {
    if (agent.find_keyword(verdict.keyword)) return {verdict.ok, std::string(verdict.text)};
  }
  return Outcome::failure("Firmware upgrade failed");
}

}  // namespace

Outcome DeviceAgent::fw_upgrade(const Path& enc_path) {
  run({"-f", to_text(enc_path)}, 1000);
  return judge_download(*this, {controller_done, bridge_done, no_bootloader, bad_file, unsupported});
}

Outcome DeviceAgent::fw_upgrade_bridge(const Path& enc_path) {
  run({"-fbridge", to_text(enc_path)}, 120);
  return judge_download(*this, {bridge_done, no_bootloader, bad_file});
}

bool DeviceAgent::load_xcfg(const Path& xcfg_path, bool verify, bool keep) {
  const char* const word = verify ? "-wxv" : keep ? "-wxk" : "-wx";
  return run_and_find({word, to_text(xcfg_path)}, 60, loader_message::config_loaded);
}

bool DeviceAgent::read_xcfg(const Path& xcfg_path) {
  return run_and_find({"-rx", to_text(xcfg_path)}, 30, loader_message::config_saved);
}

bool DeviceAgent::write_pidthqa(Int pid, const Path& thqa_file) {
  return run_and_find({fmt::format("-pid=0x{:04X}", pid), "-thqa=" + to_text(thqa_file)}, 15,
                      "PID and THQA blob were successfully written");
}

bool DeviceAgent::get_thqa(const Path& out_file) {
  const bool saved = run_and_find({"-tr", to_text(out_file)}, 15, "THQA blob was successfully saved to file");
  if (!saved || !is_file(out_file)) return false;
  thqa = read_file(out_file);
  return true;
}

bool DeviceAgent::write_usb_serial(const python::Object& sn) {
  return run_and_find({"-snw=" + python::str(sn)}, 15, tool_line::write_ok);
}

std::vector<std::string> DeviceAgent::read_usb_serial() {
  run({"-snr"}, usual_timeout);
  return msg.to_vector();
}

}  // namespace kesto
