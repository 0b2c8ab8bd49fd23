// An `object_link.MxtBridge`, as the loaders, the tool and the agent reach it. See mxt_bridge.h for the contracts.
#pragma once

#include "link/report_pipe_handle.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "link/info_block.h"
#include "link/link_types.h"
#include "python/collection.h"
#include "python/dict.h"
#include "python/ref.h"

namespace kesto {

// Reaches a Python MxtBridge by name: each method looks up the attribute or calls the method given
// as template argument, and converts the result to the declared C++ type. No value is cached here,
// so two reads of a property may differ if the bridge changed in between. The methods are const
// because the handle stays the same, not because the device does. Open the bridge with connect or
// open_board before using methods that talk to the device.
class BridgeHandle : public python::Handle {
 public:
  using Handle::Handle;
  using ObjectTypes = python::Collection<Int>;
  using Readings = python::Dict<std::string, Int>;

  // The class is looked up in the imported module at each call, and a new bridge is made from it
  // without arguments.
  static BridgeHandle create() {
    return python::call_method<BridgeHandle, "MxtBridge">(python::import_module<"model.kesto_model.object_link">());
  }

  ReportPipeHandle hid() const { return get<ReportPipeHandle, "hid">(); }
  // Success means that a controller answered and its information block was read, not just that an
  // interface was opened.
  bool connect(std::string_view port_hint) const { return call<bool, "connect">(port_hint); }
  // Opens the first usable interface without looking for a controller, so true says nothing about
  // the fields taken from the information block.
  bool open_board(std::string_view port_hint) const { return call<bool, "_open_board">(port_hint); }
  void disconnect() const { call<void, "disconnect">(); }
  bool is_open() const { return call<bool, "is_open">(); }
  std::string device_identity() const { return call<std::string, "device_identity">(); }
  // 0 when the bus scan found no address that answers.
  Int selected_addr() const { return get<Int, "selected_addr">(); }

  bool read_info_block() const { return call<bool, "_read_info_block">(); }
  Int family_id() const { return get<Int, "family_id">(); }
  Int variant_id() const { return get<Int, "variant_id">(); }
  Int version() const { return get<Int, "version">(); }
  Int build() const { return get<Int, "build">(); }
  Int matrix_x() const { return get<Int, "matrix_x">(); }
  Int matrix_y() const { return get<Int, "matrix_y">(); }
  auto objects() const { return get<std::vector<python::Ref<MxtObject>>, "objects">(); }
  Int object_size(Int type) const { return call<Int, "object_size">(type); }
  Int object_instances(Int type) const { return call<Int, "object_instances">(type); }
  // Negative when there is no such object; test it before adding an offset.
  Int get_object_address(Int type, Int instance) const { return call<Int, "get_object_address">(type, instance); }
  ReportSource report_id_to_object(Int rid) const { return call<ReportSource, "report_id_to_object">(rid); }

  auto read_register(Int addr, Int count) const { return call<std::optional<Bytes>, "read_register">(addr, count); }
  bool write_register(Int addr, ByteView data) const { return call<bool, "write_register">(addr, data); }
  auto read_object(Int type, Int offset, Int count, Int instance) const {
    return call<std::optional<Bytes>, "read_object">(type, offset, count, instance);
  }
  bool write_object(Int type, Int offset, ByteView data, Int instance) const {
    return call<bool, "write_object">(type, offset, data, instance);
  }
  bool reset_chip() const { return call<bool, "reset_chip">(false); }
  bool calibrate() const { return call<bool, "calibrate">(); }
  bool backup(Int code) const { return call<bool, "backup">(code); }

  auto collect_messages(double duration_s, const std::optional<ObjectTypes>& obj_types) const {
    // The filter is passed by keyword, also when it is nullopt.
    return call<std::vector<Bytes>, "collect_messages">(duration_s, python::Keyword{"obj_types", obj_types});
  }
  Int get_config_crc() const { return call<Int, "get_config_crc">(); }

  // A frame with no data and zero sizes stands for failure: one lost page discards the pages
  // already read.
  RawFrame get_diagnostic_raw(DiagnosticMode mode) const { return call<RawFrame, "get_diagnostic_raw">(mode); }
  auto get_selfcap_raw(DiagnosticMode mode) const { return call<std::optional<Bytes>, "get_selfcap_raw">(mode); }

  BulkSupport bulk_support() const { return call<BulkSupport, "bulk_support">(); }
  auto adc_dump() const { return call<std::optional<Readings>, "adc_dump">(); }
  bool set_power(bool enable, Int t5v, Int t3v3, Int tvddio) const {
    return call<bool, "set_power">(enable, t5v, t3v3, tvddio);
  }
  bool ctrl_power(Int mask, Int onoff) const { return call<bool, "ctrl_power">(mask, onoff); }
  // The three bytes that follow the echoed command byte, in the order of the reply.
  auto get_gpios() const { return call<std::optional<std::array<Int, 3>>, "get_gpios">(); }
  // 1 or 0 for the line, nullopt when the board gave no usable reply. Test for a value first,
  // since a line at 0 is a valid reading.
  std::optional<Int> read_chg() const { return call<std::optional<Int>, "read_chg">(); }
  void toggle_reset() const { call<void, "toggle_reset">(); }

  bool bootloader_mode() const { return call<bool, "bootloader_mode">(); }
  bool connect_bootloader() const { return call<bool, "connect_bootloader">(); }
  // The bridge's bool is dropped here, so a caller cannot tell from this call that the command
  // processor had no address and nothing was sent.
  void enter_bootloader() const { call<void, "enter_bootloader">(); }
  std::optional<Bytes> boot_read(Int count) const { return call<std::optional<Bytes>, "boot_read">(count); }
  // The result is dropped here too; a failed write has to be noticed through a later boot_read.
  void boot_write(ByteView data) const { call<void, "boot_write">(data); }
};

}  // namespace kesto
