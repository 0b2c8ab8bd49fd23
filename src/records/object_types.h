// The controller's objects that the system knows by number, and the fields of the command processor.
#pragma once

#include "base/number.h"

namespace kesto {

inline constexpr Int t5_message_processor = 5;
inline constexpr Int t6_command_processor = 6;
inline constexpr Int t8_acquisition = 8;
inline constexpr Int t15_key_array = 15;
inline constexpr Int t37_diagnostic_page = 37;
inline constexpr Int t38_user_data = 38;
inline constexpr Int t44_message_count = 44;
inline constexpr Int t48_noise_suppression = 48;
inline constexpr Int t56_slim_sensor = 56;
inline constexpr Int t62_noise_suppression = 62;
inline constexpr Int t72_noise_suppression = 72;
inline constexpr Int t100_touch_screen = 100;
inline constexpr Int t144_message_count = 144;

// Writing one byte at one of these offsets of T6 is a command.
namespace t6 {

inline constexpr Int reset = 0;
inline constexpr Int backup = 1;
inline constexpr Int calibrate = 2;
inline constexpr Int report_all = 3;
inline constexpr Int diagnostic = 5;

inline constexpr Int reset_value = 1;
inline constexpr Int bootloader_value = 0xA5;  // Written to `reset`, it restarts the controller in its bootloader.
inline constexpr Int backup_value = 0x55;

}  // namespace t6
}  // namespace kesto
