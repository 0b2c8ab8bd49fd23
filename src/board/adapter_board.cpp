#include "board/adapter_board.h"

#include <stdexcept>

#include "base/text.h"
#include "board/board_handle.h"

namespace kesto {
namespace {

constexpr Int gpio_pwr_ctrl_mask = 0x100;

bool can_switch_power(std::string_view board) {
  return board == AdapterBoard::BOARD_5055 || board == AdapterBoard::BOARD_D21;
}

std::string_view board_kind(const AllVariables& av) {
  const std::string device = to_lower(av.open_device());
  if (contains(device, "(5055)") || contains(device, "pid_212f")) return AdapterBoard::BOARD_5055;
  if (contains(device, "(qrg-i/f)")) return AdapterBoard::BOARD_USB5030;
  if (contains(device, "pid_211d")) return AdapterBoard::BOARD_D21_BOOTLOADER;
  // Two boards share this product id; only the newer one takes bulk commands.
  if (contains(device, "pid_6123")) {
    return av.QVR_BulkSupport == 0 ? AdapterBoard::BOARD_USB5030 : AdapterBoard::BOARD_D21;
  }
  return AdapterBoard::BOARD_NONE;
}

}  // namespace

PowerDelays no_delays() {
  PowerDelays delays;
  for (const char* const key : {"d5v", "d3v3", "dvddio", "total"}) delays.set(key, Int{0});
  return delays;
}

AgentHandle AdapterBoard::choose(const Agent& given) const {
  if (given) return *given;
  if (mxt) return *mxt;
  throw std::invalid_argument("no agent was given, and the board has none of its own");
}

std::string_view AdapterBoard::detect_board(const Agent& given) {
  const std::string_view board = board_kind(*choose(given).all_vars());
  board_type = board;
  return board;
}

bool AdapterBoard::is_bridge_board(const Agent& given) { return can_switch_power(detect_board(given)); }

bool AdapterBoard::is_power_controlled_by_d21(const Agent& given) const {
  return (choose(given).all_vars()->QVR_Bridge_GPIO & gpio_pwr_ctrl_mask) != 0;
}

Int AdapterBoard::get_bulk_support_level(const Agent& given) const {
  const AgentHandle agent = choose(given);
  if (agent.all_vars()->QVR_BulkSupport <= 0) agent.get_adc();
  return agent.all_vars()->QVR_BulkSupport;
}

bool AdapterBoard::switch_d21(bool on, const AgentHandle& agent, const Delays& delays) const {
  const BoardHandle self(python::Ref<AdapterBoard>::of(*this).object());
  const PowerDelays chosen = delays ? *delays : on ? self.default_on_delays() : self.default_off_delays();
  return agent.set_power(on, chosen.at("d5v"), chosen.at("d3v3"), chosen.at("dvddio"), chosen.at("total"));
}

bool AdapterBoard::switch_unchecked(bool on, const Agent& given, const Delays& delays) {
  const AgentHandle agent = choose(given);
  const std::string_view board = detect_board(agent);
  is_power_ctrl = can_switch_power(board);
  if (board == BOARD_5055) return agent.power_5055(on);
  return board == BOARD_D21 && switch_d21(on, agent, delays && !delays->empty() ? delays : std::nullopt);
}

std::pair<bool, bool> AdapterBoard::power_control(bool is_on, const Agent& given, const Delays& delays) {
  const AgentHandle agent = choose(given);
  const std::string_view board = detect_board(agent);
  is_power_ctrl = false;
  const bool is_able_d21 =
      board == BOARD_D21 && get_bulk_support_level(agent) >= full_bulk_level && is_power_controlled_by_d21(agent);
  if (board != BOARD_5055 && !is_able_d21) return {false, false};

  const bool ok = is_able_d21 ? switch_d21(is_on, agent, delays) : agent.power_5055(is_on);
  is_power_ctrl = true;
  return {ok, true};
}

Outcome AdapterBoard::update_firmware(const Agent& given, const std::optional<Path>& enc_path) const {
  const Path path = enc_path.value_or(Path());
  if (!is_file(path)) return Outcome::failure("Cannot get D21 firmware: " + to_text(path));
  return choose(given).fw_upgrade_bridge(path);
}

}  // namespace kesto
