#include "link/mxt_bridge.h"

#include <utility>

#include "python/clock.h"
#include "records/object_types.h"

namespace kesto {
namespace {

constexpr Byte no_message = 0xFF;  // In the place of the report id.

// The command processor's message: report id, status, then the checksum of the configuration.
constexpr std::size_t checksum_offset = 2;
constexpr std::size_t checksum_size = 3;

}  // namespace

std::optional<Int> MxtBridge::get_message_count() const {
  for (const Int counter : {t144_message_count, t44_message_count}) {
    const auto count = read_object(counter, 0, 1, 0);
    if (count && !count->empty()) return count->front();
  }
  return std::nullopt;
}

std::optional<Bytes> MxtBridge::read_one_message() const {
  const auto processor = get_object(t5_message_processor);
  if (!processor) return std::nullopt;
  // The last byte is a checksum that we do not ask for. A cut message is none: it could have lost its error bits.
  auto message = read_whole((*processor)->start, checked_subtract((*processor)->size, 1));
  if (!message || message->empty() || message->front() == no_message) return std::nullopt;
  return message;
}

std::vector<Bytes> MxtBridge::collect_messages(double duration_s, const std::optional<ObjectTypes>& obj_types,
                                               double poll_ms) const {
  std::vector<Bytes> collected;
  const auto take_message = [&] {
    const auto message = read_one_message();
    if (message && (!obj_types || obj_types->contains(report_id_to_object(message->front()).type))) {
      collected.push_back(*message);
    }
    return message.has_value();
  };

  const bool single_pass = duration_s <= 0;
  const python::Seconds poll_interval(poll_ms / 1000.0);
  python::Seconds end = python::now() + python::Seconds(duration_s);
  bool prolonged = false;
  do {
    const auto count = get_message_count();
    if (!count) {
      if (!take_message()) python::sleep(poll_interval);
    } else if (*count > 0) {
      for (Int i = 0; i < *count; ++i) {
        // A message cannot be read twice, but a ghost touch or a noise level is reported again, given the time.
        if (!take_message() && !std::exchange(prolonged, true)) end = python::now() + python::Seconds(duration_s);
      }
    } else if (!single_pass) {
      python::sleep(poll_interval);
    }
  } while (!single_pass && python::now() < end);
  return collected;
}

Int MxtBridge::get_config_crc() const {
  report_all();
  Int latest = -1;
  for (const Bytes& message : collect_messages(2.0, ObjectTypes::of({t6_command_processor}), default_poll_ms)) {
    if (message.size() < checksum_offset + checksum_size) continue;
    latest = little_endian(message, checksum_offset, checksum_size);
  }
  return latest;
}

}  // namespace kesto
