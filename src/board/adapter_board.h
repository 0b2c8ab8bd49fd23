// Knows the kinds of bridge board, and which command switches the power on each.
//
// All facts come from the agent's chip record, as it stands at the call. Each operation works on the agent that it is
// given, or else on the stored one.
#pragma once

#include "agent/agent_handle.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kesto {

// The pins of the D21 board, for the host.
enum class D21PortGpio : Int {
  GPIO_0 = 0,
  GPIO_1 = 1,
  GPIO_2 = 2,
  GPIO_3 = 3,
  GPIO_4 = 4,
  GPIO_5 = 5,
  CTRL_PWR = 8,
  CTRL_5V = 9,
  CTRL_3V3 = 10,
  CTRL_VDDIO = 11,
  CTRL_RST = 12,
  CTRL_CHG = 13,
  CTRL_BLMode = 14,
};

// "d5v", "d3v3" and "dvddio": the delay of each rail. "total": the milliseconds to wait after the command.
using PowerDelays = python::Dict<std::string, Number>;

PowerDelays no_delays();

class AdapterBoard {
 public:
  using Agent = std::optional<AgentHandle>;
  using Delays = std::optional<PowerDelays>;

  static constexpr std::string_view BOARD_NONE = "None";
  static constexpr std::string_view BOARD_5055 = "5055";
  static constexpr std::string_view BOARD_USB5030 = "USB5030";
  static constexpr std::string_view BOARD_D21 = "D21";
  static constexpr std::string_view BOARD_D21_BOOTLOADER = "D21_Bootloader";

  explicit AdapterBoard(const Agent& agent) : mxt(agent) {}

  Agent mxt;
  std::string board_type{BOARD_NONE};  // As last detected.
  bool is_power_ctrl = false;          // Whether the last power call found a board that switches power.

  std::string_view detect_board(const Agent& given);
  bool is_bridge_board(const Agent& given);
  bool is_power_controlled_by_d21(const Agent& given) const;
  // Asks the board only when the record holds no level.
  Int get_bulk_support_level(const Agent& given) const;

  // These two trust a D21 board to control the power, and take empty delays for the default ones.
  bool power_on(const Agent& given, const Delays& delays) { return switch_unchecked(true, given, delays); }
  bool power_off(const Agent& given, const Delays& delays) { return switch_unchecked(false, given, delays); }

  // Switches a D21 board only when it says that it controls the power. Returns (ok, is_power_ctrl).
  std::pair<bool, bool> power_control(bool is_on, const Agent& given, const Delays& delays);

  bool toggle_reset(const Agent& given) const { return choose(given).toggle_reset(); }
  Outcome update_firmware(const Agent& given, const std::optional<Path>& enc_path) const;

 private:
  AgentHandle choose(const Agent& given) const;
  bool switch_unchecked(bool on, const Agent& given, const Delays& delays);
  bool switch_d21(bool on, const AgentHandle& agent, const Delays& delays) const;
};

}  // namespace kesto
