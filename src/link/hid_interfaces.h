// Telling the vendor's HID interfaces apart, and choosing among them.
#pragma once

#include "link/report_pipe_handle.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace kesto {

inline constexpr Int vendor_id = 0x03EB;
inline constexpr std::array<Int, 2> bridge_pids{0x6123, 0x2119};
inline constexpr std::array<Int, 1> bootloader_pids{0x211D};

bool is_bridge_pid(Int pid);

// For an entry of the enumeration and for the open interface alike.
template <class Interface>
bool is_bootloader(const Interface& candidate) {
  return std::ranges::count(bootloader_pids, candidate.pid()) > 0 ||
         contains_ignoring_case(candidate.product(), "bootloader");
}

// The position of the first interface whose path holds `port`, in any letter case.
std::optional<std::size_t> find_by_port(std::span<const HidInterface> interfaces, std::string_view port);

// The position of the interface most likely to lead to a controller. There must be at least one.
std::size_t find_most_likely(std::span<const HidInterface> interfaces);

// The chosen interface, then the other interfaces of the same physical device.
std::vector<HidInterface> with_siblings(std::span<const HidInterface> interfaces, std::size_t chosen);

// The interfaces worth showing to an operator: bootloaders, then bridge boards, then whatever else takes commands.
std::vector<HidInterface> control_interfaces(std::span<const HidInterface> interfaces);

}  // namespace kesto
