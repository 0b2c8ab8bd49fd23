#include "link/mxt_bridge.h"

#include "python/clock.h"
#include "records/object_types.h"

namespace kesto {
namespace {

constexpr Int page_header_size = 2;  // Mode and page number. Real boards may get them wrong, so they are not compared.
constexpr int most_pages = 128;
constexpr int most_polls = 500;
constexpr python::Seconds poll_interval{0.0005};

// The controller clears the diagnostic field when the page is ready.
bool wait_for_page(const MxtBridge& bridge) {
  for (int poll = 0; poll < most_polls; ++poll) {
    if (bridge.read_object(t6_command_processor, t6::diagnostic, 1, 0) == Bytes{0}) return true;
    python::sleep(poll_interval);
  }
  return false;
}

}  // namespace

std::pair<Int, Int> MxtBridge::diagnostic_matrix_size() const {
  // This one chip may keep the size of its frames in its touch-screen object.
  if (family_id == 0xA7 && variant_id == 0 && has_object(t100_touch_screen)) {
    const auto size = read_object(t100_touch_screen, 40, 2, 0);
    // Without the answer the geometry is unknown, and a guess would shift every node.
    if (!size || size->size() < 2) return {0, 0};
    if ((*size)[0] != 0 && (*size)[1] != 0) return {(*size)[0], (*size)[1]};
  }
  return {matrix_x, matrix_y};
}

// The data of the page that `command` asks for: all of it, or nothing.
std::optional<Bytes> MxtBridge::read_page(DiagnosticMode command) const {
  const Int address = get_object_address(t37_diagnostic_page, 0);
  const Int size = object_size(t37_diagnostic_page);
  if (address < 0 || size <= page_header_size) return std::nullopt;
  if (!t6_command(t6::diagnostic, static_cast<Int>(command)) || !wait_for_page(*this)) return std::nullopt;

  const auto page = read_whole(address, size);
  if (!page) return std::nullopt;
  return to_bytes(slice(*page, page_header_size));
}

RawFrame MxtBridge::get_diagnostic_raw(DiagnosticMode mode) const {
  const auto [x_size, y_size] = diagnostic_matrix_size();
  if (x_size <= 0 || y_size <= 0) return {};

  const Int frame_size = checked_multiply(2, checked_multiply(x_size, y_size));
  Bytes data;
  for (int page = 0; page < most_pages && std::ssize(data) < frame_size; ++page) {
    const auto page_data = read_page(page == 0 ? mode : DiagnosticMode::page_up);
    if (!page_data) return {};
    append(data, slice(*page_data, 0, frame_size - data.size()));
  }
  return {data, x_size, y_size};
}

std::optional<Bytes> MxtBridge::get_selfcap_raw(DiagnosticMode mode) const { return read_page(mode); }

}  // namespace kesto
