#include "loaders/firmware_loader.h"

#include "base/cleanup.h"
#include "loaders/firmware_file.h"
#include "loaders/loader_messages.h"
#include "python/clock.h"

namespace kesto {
namespace {

constexpr python::Seconds bootloader_start_time{1.5};
constexpr python::Seconds unlock_time{0.1};
constexpr python::Seconds status_poll_interval{0.01};
constexpr python::Seconds firmware_start_time{1.0};
// Up to 10 s after the last frame, as long as a reset may take: the controller starts and enumerates anew.
constexpr python::Seconds longest_restart{9.0};
constexpr python::Seconds restart_poll_interval{1.0};
constexpr int most_sends = 5;

// A state of the bootloader, as the bits of its status byte that tell it.
struct BootState {
  Byte mask;
  Byte bits;

  bool shown_by(Byte status) const { return (status & mask) == bits; }
};

constexpr BootState waiting_bootload_cmd{0xC0, 0xC0};
constexpr BootState waiting_frame_data{0xC0, 0x80};
// While bit 0x80 is set the bootloader waits, and its low bits are no verdict on a frame.
constexpr BootState frame_crc_check{0xBF, 0x02};
constexpr BootState frame_crc_pass{0xBF, 0x04};

std::vector<Bytes> read_enc(const Path& path) {
  return is_file(path) ? parse_firmware(read_file(path)) : std::vector<Bytes>();
}

std::optional<Byte> read_status(const BridgeHandle& bridge) {
  const auto status = bridge.boot_read(1);
  if (!status || status->empty()) return std::nullopt;
  return status->front();
}

bool wait_status(const BridgeHandle& bridge, BootState target, int tries) {
  for (int i = 0; i < tries; ++i) {
    const auto status = read_status(bridge);
    if (status && target.shown_by(*status)) return true;
    python::sleep(status_poll_interval);
  }
  return false;
}

bool send_frame(const BridgeHandle& bridge, ByteView frame) {
  for (int send = 0; send < most_sends; ++send) {
    if (!wait_status(bridge, waiting_frame_data, 100)) return false;
    bridge.boot_write(frame);
    wait_status(bridge, frame_crc_check, 10);  // Only paces the read of the verdict.
    const auto verdict = read_status(bridge);
    if (!verdict) return false;
    if (frame_crc_pass.shown_by(*verdict)) return true;
  }
  return false;
}

// On success, returns once the new firmware has had time to start.
Outcome flash_frames(const BridgeHandle& bridge, const std::vector<Bytes>& frames, std::string_view success_message) {
  const auto status = read_status(bridge);
  if (!status) return Outcome::failure(loader_message::no_bootloader);
  if (waiting_bootload_cmd.shown_by(*status)) {
    const Bytes unlock{0xDC, 0xAA};
    bridge.boot_write(unlock);
    python::sleep(unlock_time);
  }
  for (const Bytes& frame : frames) {
    if (!send_frame(bridge, frame)) return Outcome::failure(loader_message::firmware_refused);
  }
  python::sleep(firmware_start_time);
  return Outcome::success(success_message);
}

// Whether the controller runs firmware again: `reconnect` has opened a device that is not a bootloader.
bool comes_back(const BridgeHandle& bridge, const python::Callback<bool()>& reconnect) {
  const python::Seconds give_up = python::now() + longest_restart;
  while (!(reconnect() && !bridge.bootloader_mode())) {
    if (python::now() >= give_up) return false;
    python::sleep(restart_poll_interval);
  }
  return true;
}

}  // namespace

Outcome FirmwareLoader::download(const Path& enc_path, const python::Callback<bool()>& reconnect) const {
  const std::vector<Bytes> frames = read_enc(enc_path);
  if (frames.empty()) return Outcome::failure(loader_message::file_error);

  if (!bridge.bootloader_mode()) {
    bridge.enter_bootloader();
    python::sleep(bootloader_start_time);
    if (!bridge.connect_bootloader()) return Outcome::failure(loader_message::no_bootloader);
  }
  Outcome outcome = flash_frames(bridge, frames, loader_message::firmware_downloaded);
  if (outcome.ok && !comes_back(bridge, reconnect)) return Outcome::failure(loader_message::firmware_refused);
  return outcome;
}

Outcome FirmwareLoader::download_bridge(const Path& enc_path) const {
  const std::vector<Bytes> frames = read_enc(enc_path);
  if (frames.empty()) return Outcome::failure(loader_message::file_error);

  const auto flash = [&] {
    if (!bridge.bootloader_mode() && !bridge.connect_bootloader()) {
      return Outcome::failure(loader_message::no_bootloader);
    }
    return flash_frames(bridge, frames, loader_message::bridge_firmware_downloaded);
  };
  return with_cleanup(flash, [&] { bridge.disconnect(); });
}

}  // namespace kesto
