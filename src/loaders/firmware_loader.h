// Flashes an encoded firmware file through a bootloader. The file is read and checked before the device is touched.
#pragma once

#include "link/bridge_handle.h"

#include "base/files.h"
#include "records/outcome.h"

namespace kesto {

class FirmwareLoader {
 public:
  explicit FirmwareLoader(const BridgeHandle& any_bridge) : bridge(any_bridge) {}

  // Commands the controller into its bootloader, unless it is there already, flashes it, and then calls `reconnect`
  // until that opens the controller's normal device. A bootloader keeps running on part of an image, so only a
  // controller that has come back counts as flashed. After any other failure the bridge keeps what it had open.
  Outcome download(const Path& enc_path, const python::Callback<bool()>& reconnect) const;

  // For a device that is a bootloader already, such as a bridge board awaiting its own firmware. Closes the bridge.
  Outcome download_bridge(const Path& enc_path) const;

  BridgeHandle bridge;
};

}  // namespace kesto
