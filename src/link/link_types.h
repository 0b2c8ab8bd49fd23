// The values that pass between the link and its callers.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <tuple>

#include "base/bytes.h"

namespace kesto {

// What to write into the command processor's diagnostic field to get a page of data.
enum class DiagnosticMode : Int {
  page_up = 0x01,
  deltas = 0x10,
  references = 0x11,
  key_deltas = 0x17,
  key_references = 0x18,
  selfcap_signals = 0xF5,
  selfcap_deltas = 0xF7,
  selfcap_references = 0xF8,
};

// One frame, two bytes a node. Without data, and of size 0 by 0, when it could not be read.
struct RawFrame {
  std::optional<Bytes> data;
  Int x_size = 0;
  Int y_size = 0;
  static constexpr std::tuple as_tuple{&RawFrame::data, &RawFrame::x_size, &RawFrame::y_size};
};

// The sender of a report id; (0, 0) for an id that no object owns.
struct ReportSource {
  Int type = 0;
  Int instance = 0;
  static constexpr std::tuple as_tuple{&ReportSource::type, &ReportSource::instance};
};

// What the bridge board says of itself; (0, 0) when it says nothing.
struct BulkSupport {
  Int level = 0;
  Int gpio = 0;
  static constexpr std::tuple as_tuple{&BulkSupport::level, &BulkSupport::gpio};
};

// The bridge board's analogue channels, in the order of its reply.
inline constexpr std::array<std::string_view, 15> adc_names{"ADC0",  "ADC1", "ADC2", "ADC3",   "ADC4",
                                                            "ADC5",  "SDA",  "SCL",  "CHG",    "RST",
                                                            "VDDIO", "3V3",  "5V",   "USB_IN", "USB_IN2"};

}  // namespace kesto
