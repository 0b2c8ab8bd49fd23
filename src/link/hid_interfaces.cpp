/*
 * Sorts and picks HID interfaces from an enumeration, by product id, usage page, output length and
 * path. The searches return positions in the caller's span, and with_siblings takes such a
 * position to gather the rest of the same device. control_interfaces instead builds a list for
 * display, applying the same tests in order of preference.
 */
#include "link/hid_interfaces.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "python/unicode.h"

namespace kesto {
namespace {

using Rule = bool (*)(const HidInterface&);

bool has_output(const HidInterface& entry) { return entry.out_len() > 0; }
bool is_bridge_with_output(const HidInterface& entry) { return is_bridge_pid(entry.pid()) && has_output(entry); }
// Usage pages from 0xFF00 up are the vendor-defined range of the HID standard.
bool is_vendor_page_with_output(const HidInterface& entry) { return entry.usage_page() >= 0xFF00 && has_output(entry); }

template <class Predicate>
std::optional<std::size_t> position_of(std::span<const HidInterface> interfaces, Predicate holds) {
  const auto found = std::ranges::find_if(interfaces, holds);
  if (found == interfaces.end()) return std::nullopt;
  return found - interfaces.begin();
}

template <class Predicate>
std::vector<HidInterface> all_of_kind(std::span<const HidInterface> interfaces, Predicate holds) {
  std::vector<HidInterface> found;
  std::ranges::copy_if(interfaces, std::back_inserter(found), holds);
  return found;
}

// A path reads "<bus>#<hardware id>#<instance id>#...".
bool same_physical(const HidInterface& a, const HidInterface& b) {
  const std::string path_a = python::lower(a.path());
  const std::string path_b = python::lower(b.path());
  const auto parts_a = split(path_a, '#');
  const auto parts_b = split(path_b, '#');
  // The bus part is ignored, so "hid#a#1#x" and "usb#A#1#y" match. A path with fewer than three
  // parts matches nothing, not even an equal path.
  return parts_a.size() >= 3 && parts_b.size() >= 3 && parts_a[1] == parts_b[1] && parts_a[2] == parts_b[2];
}

}  // namespace

bool is_bridge_pid(Int pid) { return std::ranges::count(bridge_pids, pid) > 0; }

std::optional<std::size_t> find_by_port(std::span<const HidInterface> interfaces, std::string_view port) {
  const std::string wanted = python::lower(port);
  return position_of(interfaces,
                     [&](const HidInterface& entry) { return contains(python::lower(entry.path()), wanted); });
}

std::size_t find_most_likely(std::span<const HidInterface> interfaces) {
  // Each rule runs over the whole list before the next is tried, so a bridge in last place beats a
  // vendor page in first.
  for (const Rule rule : {is_bridge_with_output, is_vendor_page_with_output, has_output}) {
    if (const auto position = position_of(interfaces, rule)) return *position;
  }
  // No interface has output: position 0 is the fallback, valid only because the list must not be
  // empty.
  return 0;
}

std::vector<HidInterface> with_siblings(std::span<const HidInterface> interfaces, std::size_t chosen) {
  std::vector<HidInterface> family{interfaces[chosen]};
  for (std::size_t i = 0; i < interfaces.size(); ++i) {
    // The chosen entry already leads the list; skipping it here keeps it from being tried twice.
    if (i != chosen && same_physical(interfaces[i], interfaces[chosen])) family.push_back(interfaces[i]);
  }
  return family;
}

std::vector<HidInterface> control_interfaces(std::span<const HidInterface> interfaces) {
  auto listed = all_of_kind(interfaces, is_bootloader<HidInterface>);
  // Bootloaders are taken out first, so one with a vendor page is not listed a second time among
  // the controls.
  const auto others = all_of_kind(interfaces, std::not_fn(is_bootloader<HidInterface>));

  auto controls = all_of_kind(others, is_vendor_page_with_output);
  if (controls.empty()) controls = all_of_kind(others, has_output);
  // Stable, so bridges move to the front while both groups keep their enumeration order: vendor,
  // bridge A, bridge B becomes bridge A, bridge B, vendor.
  std::stable_partition(controls.begin(), controls.end(), [](const auto& entry) { return is_bridge_pid(entry.pid()); });

  listed.insert(listed.end(), controls.begin(), controls.end());
  // When no rule matched, everything is shown rather than an empty list.
  if (listed.empty()) listed.assign(interfaces.begin(), interfaces.end());
  return listed;
}

}  // namespace kesto
