#include "link/mxt_bridge.h"

#include <algorithm>

#include "records/object_types.h"

namespace kesto {
namespace {

constexpr Int bootloader_report_id = 0;

}  // namespace

bool MxtBridge::bootloader_mode() const { return hid.is_open() && is_bootloader(hid); }

bool MxtBridge::connect_bootloader() const {
  return std::ranges::any_of(hid.enumerate(vendor_id),
                             [&](const HidInterface& entry) { return is_bootloader(entry) && hid.open(entry); });
}

// No reply is read: the controller restarts at once.
bool MxtBridge::enter_bootloader() const {
  const Int address = get_object_address(t6_command_processor, 0);
  if (address < 0) return false;
  hid.write(reg_report_id, memory_command::register_frame(address + t6::reset, Bytes{t6::bootloader_value}, 0),
            timeout_ms);
  return true;
}

std::optional<Bytes> MxtBridge::boot_read(Int count) const {
  const Bytes reply = exchange(bootloader_report_id, memory_command::frame({}, count));
  if (reply.empty()) return std::nullopt;
  return to_bytes(slice(reply, memory_command::reply_header_size, std::max<Int>(count, 0)));
}

// The reply is taken and not judged: the bootloader's status tells what became of the bytes.
bool MxtBridge::boot_write(ByteView data) const {
  if (!hid.write(bootloader_report_id, memory_command::frame(data, 0), timeout_ms)) return false;
  hid.read(timeout_ms);
  return true;
}

}  // namespace kesto
