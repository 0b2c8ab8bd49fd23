// What the loaders say of their work. The tool prints these texts, and the agent looks for them.
#pragma once

#include <string_view>

namespace kesto::loader_message {

inline constexpr std::string_view file_error = "File Error";

inline constexpr std::string_view config_loaded = "Configuration loaded";
inline constexpr std::string_view config_load_failed = "Configuration load failed";
inline constexpr std::string_view config_saved = "Config saved";
inline constexpr std::string_view config_read_failed = "Config read failed";

inline constexpr std::string_view firmware_downloaded = "Downloading firmware completed";
inline constexpr std::string_view bridge_firmware_downloaded = "Downloading firmware update... DONE!";
inline constexpr std::string_view no_bootloader = "Enter bootloader failed";
inline constexpr std::string_view firmware_refused = "Firmware upgrade failed";

}  // namespace kesto::loader_message
