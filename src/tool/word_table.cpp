#include "tool/word_table.h"

#include <algorithm>

namespace kesto {
namespace {

using enum WordEntry::Match;

constexpr WordEntry::Operands none{};
constexpr WordEntry::Operands takes(std::size_t count) { return {.fixed = count}; }
constexpr WordEntry::Operands hex_run_after(std::size_t count) { return {.fixed = count, .hex_run = true}; }

// For the words that the agent adds to every list, and that this tool has no use for.
void skip(InprocTool& /*tool*/, const Command& /*command*/) {}

constexpr std::array<WordEntry, 40> word_table{{
    {{"-lp"}, whole, none, do_lp},
    {{"-kolv", "-addrswap"}, whole, none, skip},
    {{"-port"}, whole, takes(1), skip},
    {{"-i2cblack"}, whole, hex_run_after(0), skip},
    {{"-inst="}, prefix, none, do_select_instance},
    {{"-i"}, whole, none, do_identify},
    {{"-ot"}, whole, none, do_object_table},
    {{"-activearea"}, whole, none, do_activearea},
    {{"-pid"}, whole, none, do_pid},
    {{"-uid"}, whole, none, do_uid},
    {{"-binaryfile"}, whole, none, skip},
    {{"-regr="}, prefix, takes(1), do_regr_obj},
    {{"-regr"}, whole, takes(2), do_regr_addr},
    {{"-regw="}, prefix, hex_run_after(0), do_regw_obj},
    {{"-regw"}, whole, hex_run_after(1), do_regw_addr},
    {{"-reset"}, whole, none, do_reset},
    {{"-calib"}, whole, none, do_calib},
    {{"-backup"}, prefix, none, do_backup},
    {{"-togglereset"}, whole, none, do_togglereset},
    {{"-adc_get"}, whole, none, do_adc_get},
    {{"-power"}, whole, takes(4), do_power},
    {{"-ctrl_power"}, whole, takes(2), do_ctrl_power},
    {{"-5055_on"}, whole, none, do_5055_on},
    {{"-5055_off"}, whole, none, do_5055_off},
    {{"-setio"}, whole, takes(3), do_setio},
    {{"-set_gpios"}, whole, takes(2), do_set_gpios},
    {{"-get_gpios"}, whole, none, do_get_gpios},
    {{"-refsc", "-deltasc"}, prefix, takes(1), do_selfcap_text},
    {{"-refs", "-deltas", "-refgkey", "-deltagkey"}, whole_or_with_value, takes(1), do_sensor},
    {{"-mt", "-nt"}, prefix, none, do_messages},
    {{"-c"}, whole, none, do_checksum},
    {{"-f"}, whole, takes(1), do_firmware},
    {{"-fbridge"}, whole, takes(1), do_firmware_bridge},
    {{"-wx", "-wxv", "-wxk", "-wraw"}, whole, takes(1), do_load_config},
    {{"-rx", "-rraw"}, whole, takes(1), do_read_config},
    {{"-pid=0x"}, prefix, none, do_select_pid},
    {{"-thqa="}, prefix, none, do_write_pidthqa},
    {{"-tr"}, whole, takes(1), do_read_thqa},
    {{"-snw="}, prefix, none, do_write_serial},
    {{"-snr"}, whole, none, do_read_serial},
}};

}  // namespace

bool WordEntry::matches(std::string_view lowered) const {
  return std::ranges::any_of(names, [&](std::string_view name) {
    if (name.empty() || !lowered.starts_with(name)) return false;
    const std::string_view rest = lowered.substr(name.size());
    return rest.empty() || match == prefix || (match == whole_or_with_value && rest.starts_with('='));
  });
}

std::span<const std::string> WordEntry::operands_in(std::span<const std::string> following) const {
  std::size_t count = std::min(operands.fixed, following.size());
  while (operands.hex_run && count < following.size() && is_hexbyte(following[count])) ++count;
  return following.first(count);
}

const WordEntry* find_word(std::string_view lowered) {
  const auto entry = std::ranges::find_if(word_table, [&](const WordEntry& known) { return known.matches(lowered); });
  return entry != word_table.end() ? &*entry : nullptr;
}

}  // namespace kesto
