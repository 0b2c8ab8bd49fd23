#include "tool/words.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include "base/bytes.h"
#include "base/cleanup.h"
#include "tool/tool_lines.h"

namespace kesto {
namespace {

constexpr Int all_5055_outputs = 7;

// Runs `command` and reports the new state of the power, or that the board refused. A controller without power does
// not answer, so these words also work on a board that has none behind it.
template <class Switch>
void switch_power(const InprocTool& tool, bool on, const Switch& command) {
  const auto run = [&] {
    tool.emit(!command() ? "SetPowers() failed" : on ? tool_line::power_on : tool_line::power_off);
  };
  if (tool.ensure_connected()) {
    run();
  } else if (tool.bridge.open_board(tool.av->usb_port())) {
    with_cleanup(run, [&] { tool.bridge.disconnect(); });
  }
}

void switch_5055(const InprocTool& tool, bool on) {
  switch_power(tool, on, [&] {
    tool.bridge.ctrl_power(all_5055_outputs, on ? 1 : 0);
    return true;  // This board may switch without answering.
  });
}

void emit_readings(const InprocTool& tool, const BridgeHandle::Readings& readings) {
  for (std::size_t i = 0; i < adc_names.size(); ++i) {
    tool.emit(fmt::format("{0} {1} = 0x{2:04X} {2} mV", i, adc_names[i], readings.at(std::string(adc_names[i]))));
  }
  // The current shows as the drop between the two USB channels, at 2 mV for each mA.
  const Int drop = std::max<Int>(checked_subtract(readings.at("USB_IN"), readings.at("USB_IN2")), 0);
  tool.emit(fmt::format("{} Current = 0x{:04X} {} mA", adc_names.size(), drop, drop / 2));
}

}  // namespace

void do_togglereset(InprocTool& tool, const Command& /*command*/) {
  if (!tool.ensure_connected()) return;
  tool.bridge.toggle_reset();
  tool.emit("Toggle reset done");
}

void do_adc_get(InprocTool& tool, const Command& /*command*/) {
  const std::string unsupported = fmt::format("{}.", tool_line::no_bulk_support);
  if (!tool.ensure_connected()) return tool.emit(unsupported);

  const BulkSupport support = tool.bridge.bulk_support();
  tool.av->QVR_BulkSupport = support.level;
  const auto readings = support.level >= full_bulk_level ? tool.bridge.adc_dump() : std::nullopt;

  tool.emit(readings ? fmt::format("{}{}", tool_line::open_device, tool.av->open_device()) : unsupported);
  tool.emit(fmt::format("Bulk command support Level=0x{:04X} GPIO=0x{:04X}", support.level, support.gpio));
  if (readings) emit_readings(tool, *readings);
}

void do_power(InprocTool& tool, const Command& command) {
  const auto number = [&](std::size_t index) { return to_int(command.operand(index)); };
  const bool on = number(0) != 0;
  switch_power(tool, on, [&] { return tool.bridge.set_power(on, number(1), number(2), number(3)); });
}

// The board hears the low 8 bits of `onoff`, so they alone say whether the outputs are now on.
void do_ctrl_power(InprocTool& tool, const Command& command) {
  const Int onoff = to_int(command.operand(1));
  switch_power(tool, low_byte(onoff) != 0, [&] { return tool.bridge.ctrl_power(to_int(command.operand(0)), onoff); });
}

void do_5055_on(InprocTool& tool, const Command& /*command*/) { switch_5055(tool, true); }

void do_5055_off(InprocTool& tool, const Command& /*command*/) { switch_5055(tool, false); }

// These two are accepted and set nothing.
void do_setio(InprocTool& tool, const Command& /*command*/) {
  if (tool.ensure_connected()) tool.emit("setio done");
}

void do_set_gpios(InprocTool& tool, const Command& /*command*/) {
  if (tool.ensure_connected()) tool.emit("set_gpios done");
}

void do_get_gpios(InprocTool& tool, const Command& /*command*/) {
  if (!tool.ensure_connected()) return;
  if (const auto gpios = tool.bridge.get_gpios()) {
    tool.emit(fmt::format("GPIO readout is 0x{:02X}", fmt::join(*gpios, "")));
  }
}

}  // namespace kesto
