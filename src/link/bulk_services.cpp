/*
 * Talks to the bridge board itself, for power, GPIO lines, ADC readings and reset, with raw
 * commands on the bulk report. bulk_command writes a payload and reads one reply; bulk_reply adds
 * the checks on echo and length that let the other methods index the reply directly. A failed
 * exchange and a reply that does not fit both come out as nullopt or false.
 */
#include "link/mxt_bridge.h"

#include <algorithm>

#include "python/clock.h"

namespace kesto {
namespace {

constexpr Byte power_rails_command = 0x0B;
constexpr Byte power_outputs_command = 0x0C;
constexpr Byte read_lines_command = 0x82;
constexpr Byte read_gpios_command = 0x84;
constexpr Byte probe_command = 0x86;
constexpr Byte write_gpios_command = 0x88;

constexpr Byte chg_bit = 0x04;
constexpr Byte reset_bit = 0x10;
constexpr python::Seconds reset_pulse{0.05};

}  // namespace

std::optional<Bytes> MxtBridge::bulk_command(ByteView payload, std::optional<Int> timeout) const {
  // An explicit 0 means the same as no timeout: both take timeout_ms. The limit applies to the
  // write and again to the read, so a call may last about twice as long.
  const Int limit = timeout.value_or(0) != 0 ? *timeout : timeout_ms;
  if (!hid.write(bulk_report, payload, limit)) return std::nullopt;
  return hid.read(limit);
}

// The reply when it begins with `echo` and has at least `least_size` bytes.
std::optional<Bytes> MxtBridge::bulk_reply(const Bytes& command, const Bytes& echo, std::size_t least_size) const {
  auto reply = bulk_command(command);
  // An empty echo matches any reply, which leaves only the length to check. The size is tested
  // first, so callers may index up to least_size - 1.
  if (!reply || reply->size() < least_size || !std::ranges::equal(slice(*reply, 0, echo.size()), echo)) {
    return std::nullopt;
  }
  return reply;
}

BulkSupport MxtBridge::bulk_support() const {
  const auto reply = bulk_reply({probe_command, 0xAA, 0x55}, {probe_command, 0x55, 0xAA}, 7);
  if (!reply) return {};
  // Two 16-bit values, low byte first, at bytes 3 and 5, hence the 7 bytes asked for. Bytes 0x02
  // 0x01 at position 3 give level 0x0102 = 258.
  return {.level = little_endian(*reply, 3, 2), .gpio = little_endian(*reply, 5, 2)};
}

std::optional<python::Dict<std::string, Int>> MxtBridge::adc_dump() const {
  constexpr std::size_t first_channel = 4;
  const Bytes command{0x61, 0x08};
  // Channel i lies at byte 4 + 2 * i, so channel 2 takes bytes 8 and 9. A reply too short for all
  // the channels gives no readings at all.
  const auto reply = bulk_reply(command, command, first_channel + 2 * adc_names.size());
  if (!reply) return std::nullopt;

  const python::Dict<std::string, Int> readings;
  for (std::size_t i = 0; i < adc_names.size(); ++i) {
    readings.set(std::string(adc_names[i]), little_endian(*reply, first_channel + 2 * i, 2));
  }
  return readings;
}

bool MxtBridge::set_power(bool enable, Int t5v, Int t3v3, Int tvddio) const {
  const Bytes command{power_rails_command, low_byte(enable ? 1 : 0), low_byte(t5v), low_byte(t3v3), low_byte(tvddio)};
  return bulk_reply(command, {power_rails_command}, 1).has_value();
}

bool MxtBridge::ctrl_power(Int mask, Int onoff) const {
  return bulk_reply({power_outputs_command, low_byte(mask), low_byte(onoff)}, {power_outputs_command}, 1).has_value();
}

std::optional<std::array<Int, 3>> MxtBridge::get_gpios() const {
  const auto reply = bulk_reply({read_gpios_command}, {read_gpios_command}, 4);
  if (!reply) return std::nullopt;
  return std::array<Int, 3>{(*reply)[1], (*reply)[2], (*reply)[3]};
}

std::optional<Int> MxtBridge::read_chg() const {
  const auto reply = bulk_reply({read_lines_command}, {}, 3);
  if (!reply) return std::nullopt;
  // Only bit 2 of the third byte counts: 0x14 gives 1, 0x10 gives 0.
  return ((*reply)[2] & chg_bit) != 0 ? 1 : 0;
}

bool MxtBridge::set_gpios(Int mask, Int values) const {
  return bulk_reply({write_gpios_command, low_byte(mask), low_byte(values)}, {}, 1).has_value();
}

// The replies are not judged: a board may pulse the line without answering.
bool MxtBridge::toggle_reset() const {
  set_gpios(reset_bit, 0);
  // The pause keeps the line at 0 for 50 ms before the second command raises it again.
  python::sleep(reset_pulse);
  set_gpios(reset_bit, reset_bit);
  return true;
}

}  // namespace kesto
