/*
 * Turns operations such as reset, calibration, power and voltage readings into command words for
 * the tool. Most are judged by the lines that the run leaves in `msg`; what those lines tell about
 * the board goes into `all_vars`, and voltages go into `adc`. `reset` and `get_adc` repeat an
 * unclear answer once after a pause, the others send their command a single time. `get_chg`
 * differs: it asks the bridge through the tool handle instead of running command words.
 */
#include "agent/device_agent.h"

#include <fmt/format.h>

#include <algorithm>

#include "agent/line_patterns.h"
#include "base/text.h"
#include "python/clock.h"
#include "tool/tool_lines.h"

namespace kesto {
namespace {

constexpr int tries = 2;
constexpr python::Seconds reset_retry_pause{1.0};
constexpr python::Seconds adc_retry_pause{0.5};

// An answer to "-adc_get" with fewer lines holds no reading.
constexpr Int least_adc_lines = 4;

using Readings = python::Dict<std::string, Int>;

// False when the lines say that the board has no readings.
bool read_adc_lines(const std::vector<std::string>& lines, const Readings& readings, AllVariables& av) {
  // A line such as "1 Vdd = 0x0CE4 3300 mV" files 3300 under "Vdd".
  static const Pattern reading_line(R"(\d\s+(\w+)\s+=\s+\w+\s+(\d+)\s+m[VA])");

  // Cleared first, because `get_adc` compares the level afterwards and must not see one left by an
  // earlier command.
  av.QVR_BulkSupport = 0;
  av.QVR_Bridge_GPIO = 0;
  for (const std::string& line : lines) {
    // Ends the reading at once, and `get_adc` then returns false without a second try. The open
    // device's id decides the bootloader flag, which is cleared as well as set here.
    if (contains(line, tool_line::no_bulk_support)) {
      av.QVR_BulkSupport = 0;
      av.QVR_isBootloader = av.open_device().starts_with("vid_03eb&pid_211d");
      return false;
    }
    if (contains(line, tool_line::open_device)) av.QVR_OpenDevice = line.substr(tool_line::open_device.size());
    if (const auto reading = reading_line.search(line)) {
      if (const auto value = reading->decimal(2)) readings.set((*reading)[1], *value);
    } else {
      read_bulk_level_line(line, av);
    }
  }
  return true;
}

}  // namespace

// Only an output with none of the known answers leads to the second try. A missing device or an
// incompatible board is final, and a controller found in its bootloader counts as a success with a
// code of its own.
ResetResult DeviceAgent::reset() {
  for (int attempt = 0; attempt < tries; ++attempt) {
    if (attempt > 0) python::sleep(reset_retry_pause);
    run({"-reset"}, 20);
    if (find_keyword(tool_line::no_device)) return {false, ResetCode::no_device};
    if (find_keyword("with HA has been found, but the bridge board firmware doesn't support it.")) {
      all_vars->QVR_isBridgeBoardCompatible = false;
      return {false, ResetCode::incompatible_board};
    }
    if (find_keyword("In Bootloader mode")) {
      all_vars->QVR_isBootloader = true;
      return {true, ResetCode::in_bootloader};
    }
    if (find_keyword(tool_line::reset_done)) return {true, ResetCode::done};
  }
  return {false, ResetCode::no_answer};
}

bool DeviceAgent::calib() { return run_and_find({"-calib"}, usual_timeout, tool_line::calibrated); }

bool DeviceAgent::backup(std::optional<Int> code) {
  // The test is for presence, not value: a code of 0 is still sent.
  return run_and_find({code ? "-backup=0x" + value_word(*code) : "-backup"}, usual_timeout, tool_line::backup_done);
}

bool DeviceAgent::toggle_reset() { return run({"-togglereset"}, usual_timeout); }

std::optional<Int> DeviceAgent::get_chg() {
  // Empty both when the tool cannot connect and when the read raises a Python exception, so a
  // caller cannot tell the two apart.
  const auto read = [&] {
    const ToolHandle tool = get_engine();
    return tool.ensure_connected() ? tool.bridge().read_chg() : std::nullopt;
  };
  return python::try_except(PyExc_Exception, read, [](const python::Error&) { return std::nullopt; });
}

bool DeviceAgent::get_adc() {
  const python::Ref<AllVariables> av = all_vars;
  adc = {};  // After a failed reading, nobody may judge the previous panel's voltages.
  for (int attempt = 0; attempt < tries; ++attempt) {
    if (attempt > 0) python::sleep(adc_retry_pause);
    run({"-adc_get"}, usual_timeout);
    if (msg.size() < least_adc_lines) continue;

    // Each try fills a dictionary of its own, so readings of two tries never mix.
    const Readings readings;
    adc = readings;
    if (!read_adc_lines(msg.to_vector(), readings, *av)) return false;
    // A board at the full bulk level must also report "Current", or the reading is repeated; below
    // that level its absence is accepted.
    if (av->QVR_BulkSupport < full_bulk_level || readings.find("Current")) return true;
  }
  return false;
}

bool DeviceAgent::set_power(bool is_en, Int tm5v, Int tm3v3, Int tm_vddio, double tm_after) {
  // Only the low byte goes out, so 300 becomes "44".
  const auto delay_word = [](Int delay) { return fmt::to_string(delay & 0xFF); };
  adc = {};
  run({"-power", is_en ? "1" : "0", delay_word(tm5v), delay_word(tm3v3), delay_word(tm_vddio)}, usual_timeout);
  // `tm_after` is in milliseconds: 250 waits a quarter of a second.
  python::sleep(python::Seconds(tm_after / 1000.0));
  return !all_vars->QVR_isBootloader && std::ranges::any_of(msg, [](const std::string& line) {
    return contains(line, tool_line::power_on) || contains(line, tool_line::power_off);
  });
}

bool DeviceAgent::power_5055(bool is_en) { return run({is_en ? "-5055_ON" : "-5055_OFF"}, usual_timeout); }

bool DeviceAgent::set_io(const python::Object& a, const python::Object& b, const python::Object& c) {
  return run({"-setio", python::str(a), python::str(b), python::str(c)}, usual_timeout);
}

}  // namespace kesto
