/*
 * Loads the firmware that the profile names and compares the recorded version with the profile's
 * target.
 */
#include "sequencer/inspection.h"

#include <fmt/format.h>

namespace kesto {
namespace {

std::string version_match(Int version) { return fmt::format("Version match 0x{:04X}", version); }

}  // namespace

Conclusion Inspection::load_firmware(bool force) const {
  const Int target = xml.get(setting::chip_profile_fw_version);
  // In the bootloader a matching version is no reason to skip the download.
  if (!av->QVR_isBootloader && av->QVR_FWVersion == target && !force) {
    return pass(version_match(target), "Skip, version match.");
  }

  const std::string file = xml.get(setting::chip_profile_fw);
  if (file.empty()) return not_applicable();
  const Outcome download = mxt.fw_upgrade(file);
  if (!download.ok) return fail(download.message, download.message);

  // New firmware may bring another object table.
  mxt.prepare_fundamental_data();
  // The result is dropped: once the download has succeeded, a failed read here does not fail the
  // item.
  read_chip_profile();
  return pass(download.message, download.message);
}

Conclusion Inspection::firmware_check() const {
  const Int target = xml.get(setting::chip_profile_fw_version);
  // This judges the version held in the record and does not read the chip again.
  if (av->QVR_FWVersion != target) return fail(fmt::format("FW 0x{:04X} != 0x{:04X}", av->QVR_FWVersion, target));
  return pass(version_match(target));
}

}  // namespace kesto
