/*
 * Finds the interface that leads to a controller and opens it. candidates orders the interfaces by
 * the port hint, open_interface derives the chunk sizes from the report lengths, and connect then
 * scans the bus on bridge boards and probes for the register protocol. The order matters: a bridge
 * must have an address selected before the probe can reach the controller behind it.
 */
#include "link/mxt_bridge.h"

#include <fmt/format.h>

#include <algorithm>

#include "python/unicode.h"

namespace kesto {
namespace {

constexpr std::array<Byte, 6> controller_addresses{0x24, 0x25, 0x26, 0x27, 0x4A, 0x4B};
constexpr std::array<Int, 4> register_report_ids{1, 0, 2, 6};

// What a report needs beside the data of a chunk.
constexpr Int read_overhead = 3;
constexpr Int write_overhead = 6;

}  // namespace

bool MxtBridge::connect(std::string_view port_hint) {
  for (const HidInterface& candidate : candidates(port_hint)) {
    if (!open_interface(candidate)) continue;
    if (is_bridge_pid(hid.pid())) selected_addr = scan_bus();
    if (probe_protocol()) return true;
    // Closed before the next candidate is tried, so a failed connect leaves no interface open.
    hid.close();
  }
  return false;
}

bool MxtBridge::open_board(std::string_view port_hint) {
  return std::ranges::any_of(candidates(port_hint), [&](const HidInterface& entry) { return open_interface(entry); });
}

std::string MxtBridge::device_identity() const {
  const std::string ids = fmt::format("vid_{:04x}&pid_{:04x}", hid.vid(), hid.pid());
  const std::string product = hid.product();
  // A product name that is empty or holds a parenthesis is left out, giving for example
  // "vid_03eb&pid_6123" alone.
  return product.empty() || contains(product, "(") ? ids : ids + " " + product;
}

std::vector<HidInterface> MxtBridge::candidates(std::string_view port_hint) {
  const std::vector<HidInterface> interfaces = hid.enumerate(vendor_id);
  if (interfaces.empty()) return {};

  if (!port_hint.empty()) {
    if (const auto at_port = find_by_port(interfaces, port_hint)) {
      // A hint is remembered once it has matched. Until then an unmatched hint falls through to
      // the most likely interface; afterwards it gives no candidates.
      known_ports_.insert(python::lower(port_hint));
      return with_siblings(interfaces, *at_port);
    }
    // Our own station is unplugged. Any other device would be a neighbour's panel.
    if (known_ports_.contains(python::lower(port_hint))) return {};
  }
  return with_siblings(interfaces, find_most_likely(interfaces));
}

bool MxtBridge::open_interface(const HidInterface& candidate) {
  if (!hid.open(candidate)) return false;
  // Input reports of 64 bytes leave 61 for data, output reports 58, unless largest_chunk is
  // smaller.
  max_read = std::min(checked_subtract(hid.in_len(), read_overhead), memory_command::largest_chunk);
  max_write = std::min(checked_subtract(hid.out_len(), write_overhead), memory_command::largest_chunk);
  // Reports too short for even one byte of data make the interface unusable, so it is closed
  // again.
  if (max_read >= 1 && max_write >= 1) return true;
  hid.close();
  return false;
}

// Unlike every other exchange, these read the reply even when the transport says that the write failed.
Bytes MxtBridge::exchange_on_bus(ByteView request) const {
  hid.write(0, request, timeout_ms);
  return hid.read(timeout_ms).value_or(Bytes());
}

void MxtBridge::select_bus_address(Byte address) const {
  exchange_on_bus(Bytes{0x80, 0x30, address, 0x00, 0x80, 0xC8, 0x01, 0xC8});
}

// The first address that answers, which stays selected; 0 when none does.
Int MxtBridge::scan_bus() const {
  for (const Byte address : controller_addresses) {
    select_bus_address(address);
    const Bytes reply = exchange_on_bus(memory_command::frame({}, 3));
    // An empty reply is how a failed read shows here, so it is tested before the status byte.
    if (!reply.empty() && reply[0] == memory_command::status_read_ok) {
      select_bus_address(address);
      return address;
    }
  }
  return 0;
}

bool MxtBridge::probe_protocol() {
  for (const Int report_id : register_report_ids) {
    // Set before the read because register frames go out under this id. The id that works stays in
    // place; after a failure the last one tried, 6, remains.
    reg_report_id = report_id;
    const auto identity = read_register(0, InfoBlock::identity_size);
    if (identity && is_plausible_identity(*identity) && read_info_block()) return true;
  }
  return false;
}

}  // namespace kesto
