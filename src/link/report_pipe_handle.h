// The host's HID transport, `report_pipe.ReportPipe`. What it raises passes through the link unchanged.
#pragma once

#include "python/call.h"

#include <optional>
#include <string>
#include <vector>

namespace kesto {

// One entry of the transport's enumeration: a mapping that describes one HID interface.
class HidInterface : public python::Handle {
 public:
  using Handle::Handle;

  std::string path() const { return python::get_item<std::string>(object(), "path"); }
  Int pid() const { return python::get_item<Int>(object(), "pid"); }
  Int usage_page() const { return python::get_item<Int>(object(), "usage_page"); }
  Int out_len() const { return python::get_item<Int>(object(), "out_len"); }
  std::string product() const { return python::get_item<std::optional<std::string>>(object(), "product").value_or(""); }
};

class ReportPipeHandle : public python::Handle {
 public:
  using Handle::Handle;

  static ReportPipeHandle create() {
    return python::call_method<ReportPipeHandle, "ReportPipe">(
        python::import_module<"model.kesto_model.report_pipe">());
  }

  std::vector<HidInterface> enumerate(Int vid) const {
    return call<std::vector<HidInterface>, "enumerate">(python::Keyword{"vid", vid});
  }
  bool open(const HidInterface& entry) const { return call<bool, "open">(entry); }
  bool is_open() const { return call<bool, "is_open">(); }
  void close() const { call<void, "close">(); }

  // Payloads come and go without their report id.
  bool write(Int report_id, ByteView data, Int timeout_ms) const {
    return call<bool, "write">(report_id, data, timeout_ms);
  }
  std::optional<Bytes> read(Int timeout_ms) const { return call<std::optional<Bytes>, "read">(timeout_ms); }

  // Of the open interface.
  Int in_len() const { return get<Int, "in_len">(); }
  Int out_len() const { return get<Int, "out_len">(); }
  Int vid() const { return get<Int, "vid">(); }
  Int pid() const { return get<Int, "pid">(); }
  std::string product() const { return get<std::optional<std::string>, "product">().value_or(""); }
};

}  // namespace kesto
