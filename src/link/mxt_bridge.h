// The one connection to a touch controller, which is a HID device itself or sits on the I2C bus of a bridge board.
//
// Every exchange is one report out and at most one report in. One that fails or goes unanswered gives a neutral
// result (nothing, false, -1 or zeros) and is never repeated here: callers decide. Only the transport raises.
//
// Each group of methods below has a source file of its own.
#pragma once

#include "link/hid_interfaces.h"

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "link/info_block.h"
#include "link/link_types.h"
#include "link/memory_command.h"
#include "python/collection.h"
#include "python/dict.h"
#include "python/list.h"
#include "python/ref.h"

namespace kesto {

class MxtBridge {
 public:
  using ObjectTypes = python::Collection<Int>;

  static constexpr Int bulk_report = 0x61;
  static constexpr Int default_poll_ms = 10;

  ReportPipeHandle hid = ReportPipeHandle::create();
  Int timeout_ms = 2000;

  // Of the last information block that had a good checksum. A disconnection leaves them as they are.
  Int family_id = 0;
  Int variant_id = 0;
  Int version = 0;
  Int build = 0;
  Int matrix_x = 0;
  Int matrix_y = 0;
  python::List<python::Ref<MxtObject>> objects;
  python::Dict<Int, python::Ref<MxtObject>> obj_by_type;  // The first object of each type.
  python::List<ReportSource> report_id_map;

  // Found by `connect`.
  Int reg_report_id = 1;
  Int max_read = memory_command::largest_chunk;
  Int max_write = memory_command::largest_chunk;
  Int selected_addr = 0;

  // For the host's own use.
  bool bootloader = false;
  Int bulk_level = 0;
  Int bridge_gpio = 0;

  // --- connection.cpp

  // Opens the first interface of the chosen device behind which a controller gives a sound information block. A hint
  // that has never named a device is passed over; one that has, and names none now, fails.
  bool connect(std::string_view port_hint);
  // Opens the device that `connect` would choose and asks nothing of its controller, which may have no power.
  bool open_board(std::string_view port_hint);
  void disconnect() const { hid.close(); }
  bool is_open() const { return hid.is_open(); }
  std::string device_identity() const;

  // --- object_table.cpp

  bool read_info_block();
  std::optional<python::Ref<MxtObject>> get_object(Int type) const { return obj_by_type.find(type); }
  bool has_object(Int type) const { return get_object(type).has_value(); }
  Int object_size(Int type) const;
  Int object_instances(Int type) const;
  Int get_object_address(Int type, Int instance) const;  // -1 when there is no such instance.
  ReportSource report_id_to_object(Int rid) const;

  // --- registers.cpp

  // After a short reply the result is the bytes that came, which are always the first of those asked for.
  std::optional<Bytes> read_register(Int addr, Int count) const;
  // Chunks that were acknowledged before a failure stay written.
  bool write_register(Int addr, ByteView data) const;
  // Neither is limited to the object's size.
  std::optional<Bytes> read_object(Int type, Int offset, Int count, Int instance) const;
  bool write_object(Int type, Int offset, ByteView data, Int instance) const;

  // True means that the command was acknowledged, not that it has been carried out.
  bool t6_command(Int offset, Int value) const;
  bool reset_chip(bool into_bootloader) const;
  bool calibrate() const;
  bool backup(Int code) const;
  bool report_all() const;

  // --- messages.cpp. A message is its sender's report id, then the sender's data.

  std::optional<Int> get_message_count() const;
  std::optional<Bytes> read_one_message() const;
  // Polls for the whole duration, or once when it is 0. Messages of other objects are read and dropped.
  // The duration starts over, once, when a message that the controller has counted does not arrive whole.
  std::vector<Bytes> collect_messages(double duration_s, const std::optional<ObjectTypes>& obj_types,
                                      double poll_ms) const;
  Int get_config_crc() const;  // -1 when the controller reports none.

  // --- diagnostics.cpp

  // The data is shorter than the frame only when the frame needs more than 128 pages.
  RawFrame get_diagnostic_raw(DiagnosticMode mode) const;
  std::optional<Bytes> get_selfcap_raw(DiagnosticMode mode) const;

  // --- bulk_services.cpp: the commands that the bridge board answers itself.

  std::optional<Bytes> bulk_command(ByteView payload, std::optional<Int> timeout = std::nullopt) const;
  BulkSupport bulk_support() const;
  std::optional<python::Dict<std::string, Int>> adc_dump() const;
  bool set_power(bool enable, Int t5v, Int t3v3, Int tvddio) const;
  bool ctrl_power(Int mask, Int onoff) const;
  std::optional<std::array<Int, 3>> get_gpios() const;
  std::optional<Int> read_chg() const;
  bool set_gpios(Int mask, Int values) const;
  bool toggle_reset() const;

  // --- bootloader_channel.cpp: raw bytes, whose meaning is the firmware loader's business.

  bool bootloader_mode() const;
  bool connect_bootloader() const;
  bool enter_bootloader() const;
  std::optional<Bytes> boot_read(Int count) const;
  bool boot_write(ByteView data) const;

 private:
  // The reply; empty when the report did not go out or nothing came back.
  Bytes exchange(Int report_id, ByteView request) const;

  // Like read_register, but a short result counts as none.
  std::optional<Bytes> read_whole(Int addr, Int count) const;

  std::vector<HidInterface> candidates(std::string_view port_hint);
  bool open_interface(const HidInterface& candidate);
  Bytes exchange_on_bus(ByteView request) const;
  void select_bus_address(Byte address) const;
  Int scan_bus() const;
  bool probe_protocol();

  std::pair<Int, Int> diagnostic_matrix_size() const;
  std::optional<Bytes> read_page(DiagnosticMode command) const;

  std::optional<Bytes> bulk_reply(const Bytes& command, const Bytes& echo, std::size_t least_size) const;

  // The port hints, in lower case, that have named a device.
  std::set<std::string> known_ports_;
};

}  // namespace kesto
