/*
 * Carries register and object transfers over the bridge in chunks that fit one command. Object
 * access turns a type and instance into an address and goes on as a register transfer, and each
 * chunk of that is one call of exchange. Chip commands take the same path as one-byte writes to
 * the command processor. A chunk that is refused or unanswered ends the transfer.
 */
#include "link/mxt_bridge.h"

#include <algorithm>

#include "records/object_types.h"

namespace kesto {
namespace {

// Registers have 16-bit addresses, which wrap around.
Int address_after(Int start, std::size_t done) { return (start & 0xFFFF) + static_cast<Int>(done); }

// The host can assign the two chunk sizes; whatever they hold, a transfer makes progress and fits its count byte.
Int usable_chunk(Int size) { return std::clamp<Int>(size, 1, memory_command::largest_chunk); }

}  // namespace

// A failed send and a missing reply both come back empty, so callers check the size before they
// look at the status byte.
Bytes MxtBridge::exchange(Int report_id, ByteView request) const {
  if (!hid.write(report_id, request, timeout_ms)) return {};
  return hid.read(timeout_ms).value_or(Bytes());
}

std::optional<Bytes> MxtBridge::read_register(Int addr, Int count) const {
  if (!hid.is_open()) return std::nullopt;
  Bytes data;
  while (std::ssize(data) < count) {
    // With max_read at 58, a count of 130 is fetched as 58, 58 and 14 bytes.
    const Int wanted = std::min(count - std::ssize(data), usable_chunk(max_read));
    const Bytes reply =
        exchange(reg_report_id, memory_command::register_frame(address_after(addr, data.size()), {}, wanted));
    // A bad status also discards the chunks already gathered, unlike a short reply, which keeps
    // them.
    if (reply.size() < memory_command::reply_header_size || reply[0] != memory_command::status_read_ok) {
      return std::nullopt;
    }

    // Drops the header and whatever the reply holds beyond the bytes asked for.
    const ByteView chunk = slice(reply, memory_command::reply_header_size, wanted);
    append(data, chunk);
    // A short reply ends the read: later chunks would land at the wrong offset.
    if (std::ssize(chunk) < wanted) break;
  }
  return data;
}

std::optional<Bytes> MxtBridge::read_whole(Int addr, Int count) const {
  auto data = read_register(addr, count);
  if (data && std::ssize(*data) < count) return std::nullopt;
  return data;
}

bool MxtBridge::write_register(Int addr, ByteView data) const {
  if (!hid.is_open()) return false;
  for (std::size_t done = 0; done < data.size();) {
    // The two address bytes count as written too, so a full chunk of 58 gives a write count of 60.
    const ByteView chunk = slice(data, done, usable_chunk(max_write));
    const Bytes reply = exchange(reg_report_id, memory_command::register_frame(address_after(addr, done), chunk, 0));
    if (reply.empty() || reply[0] != memory_command::status_write_ok) return false;
    // Moves on only after the acknowledgement. Empty data sends nothing and counts as success.
    done += chunk.size();
  }
  return true;
}

std::optional<Bytes> MxtBridge::read_object(Int type, Int offset, Int count, Int instance) const {
  const Int address = get_object_address(type, instance);
  // Tested before the offset is added, since -1 plus an offset would look like a real address.
  if (address < 0) return std::nullopt;
  return read_register(checked_add(address, offset), count);
}

bool MxtBridge::write_object(Int type, Int offset, ByteView data, Int instance) const {
  const Int address = get_object_address(type, instance);
  return address >= 0 && write_register(checked_add(address, offset), data);
}

bool MxtBridge::t6_command(Int offset, Int value) const {
  return write_object(t6_command_processor, offset, Bytes{low_byte(value)}, 0);
}

bool MxtBridge::reset_chip(bool into_bootloader) const {
  return t6_command(t6::reset, into_bootloader ? t6::bootloader_value : t6::reset_value);
}

bool MxtBridge::calibrate() const { return t6_command(t6::calibrate, 1); }

bool MxtBridge::backup(Int code) const { return t6_command(t6::backup, code); }

bool MxtBridge::report_all() const { return t6_command(t6::report_all, 0xFF); }

}  // namespace kesto
