/*
 * Publishes the controller connection and the entries of its object table to Python as the
 * extension module object_link. The constants come first, then MxtObject, then MxtBridge, whose
 * one class object is extended by several chains: its state, opening and closing, the object
 * table, register access, messages and diagnostics, board services and the bootloader. The
 * protocol itself is not handled here; an entry ties a Python name to a C++ member. The strings
 * after the docstring name the Python arguments in parameter order, so they must change together
 * with the member's signature.
 */
#include "link/mxt_bridge.h"
#include "python/publish.h"
#include "records/object_types.h"

using namespace kesto;
using python::Default;

// The name given to the macro must match the file name of the built extension, because Python
// looks for an init function of that name when it imports the module.
PYBIND11_MODULE(object_link, handle) {
  python::Module m(handle,
                   "The controller's object protocol and the bridge board's services, over the host's HID transport.");

  // Scripts see only the quoted names. An enumerator can be renamed in C++ without effect on them,
  // while a change to a string here breaks the scripts that use it.
  m.constant("VENDOR_ID", vendor_id)
      .constant("_BRIDGE_PIDS", bridge_pids)
      .constant("_BOOTLOADER_PIDS", bootloader_pids)
      .constant("DIAG_PAGE_UP", DiagnosticMode::page_up)
      .constant("DIAG_DELTAS", DiagnosticMode::deltas)
      .constant("DIAG_REFS", DiagnosticMode::references)
      .constant("DIAG_KEY_DELTAS", DiagnosticMode::key_deltas)
      .constant("DIAG_KEY_REFS", DiagnosticMode::key_references)
      .constant("DIAG_SELF_SIGNALS", DiagnosticMode::selfcap_signals)
      .constant("DIAG_SELF_DELTAS", DiagnosticMode::selfcap_deltas)
      .constant("DIAG_SELF_REFS", DiagnosticMode::selfcap_references);

  // The constructor takes five integers, one for each argument name. The two report id bounds are
  // not among them, so a new object built from Python gets them only through the fields. Callers
  // that pass the type by keyword must write type_, with the underscore.
  python::Class<MxtObject>(m, "MxtObject", "One entry of the controller's object table.")
      .init<Int, Int, Int, Int, Int>("type_", "start", "size", "instances", "num_report_ids")
      .field(KESTO_FIELD(MxtObject, type))
      .field(KESTO_FIELD(MxtObject, start))
      .field(KESTO_FIELD(MxtObject, size))
      .field(KESTO_FIELD(MxtObject, instances))
      .field(KESTO_FIELD(MxtObject, num_report_ids))
      .field(KESTO_FIELD(MxtObject, report_id_start))
      .field(KESTO_FIELD(MxtObject, report_id_end));

  // Kept in a variable because the statements below go on adding to the same Python class.
  python::Class<MxtBridge> bridge(
      m, "MxtBridge",
      "One connection to a controller. A failed exchange gives None or False; only the transport raises.");
  // Two members are published under a name of their own, with a leading underscore; the others go
  // through KESTO_FIELD, which is given just the class and the member.
  bridge.init<>()
      .constant("ADC_NAMES", adc_names)
      .constant("_BULK_REPORT", MxtBridge::bulk_report)
      .field(KESTO_FIELD(MxtBridge, hid))
      .field(KESTO_FIELD(MxtBridge, timeout_ms))
      .field(KESTO_FIELD(MxtBridge, family_id))
      .field(KESTO_FIELD(MxtBridge, variant_id))
      .field(KESTO_FIELD(MxtBridge, version))
      .field(KESTO_FIELD(MxtBridge, build))
      .field(KESTO_FIELD(MxtBridge, matrix_x))
      .field(KESTO_FIELD(MxtBridge, matrix_y))
      .field(KESTO_FIELD(MxtBridge, objects))
      .field("_obj_by_type", &MxtBridge::obj_by_type)
      .field(KESTO_FIELD(MxtBridge, report_id_map))
      .field("_reg_report_id", &MxtBridge::reg_report_id)
      .field(KESTO_FIELD(MxtBridge, max_read))
      .field(KESTO_FIELD(MxtBridge, max_write))
      .field(KESTO_FIELD(MxtBridge, bootloader))
      .field(KESTO_FIELD(MxtBridge, bulk_level))
      .field(KESTO_FIELD(MxtBridge, bridge_gpio))
      .field(KESTO_FIELD(MxtBridge, selected_addr));

  // The port_hint of connect may be left out, but _open_board has no default and needs it. Since
  // disconnect leaves the identity and the object table in place, a filled table does not show
  // that a device is open; is_open does.
  bridge
      .method("connect", &MxtBridge::connect,
              "Opens the device whose path holds port_hint, or the likeliest one, and finds its controller.",
              Default{"port_hint", ""})
      .method("_open_board", &MxtBridge::open_board,
              "Opens the device that connect would choose, without looking for a controller.", "port_hint")
      .method("disconnect", &MxtBridge::disconnect, "Closes the device; the identity and the object table stay.")
      .method("is_open", &MxtBridge::is_open, "Whether an interface is open.")
      .method("device_identity", &MxtBridge::device_identity,
              "The USB ids and the product text of the open interface.");

  // crc24 needs no connection, so it is static and can be called on the class. The lookups report
  // a missing object in different ways: None, 0, -1 or (0, 0). A caller has to test for the right
  // one, since -1 counts as true in Python and would pass a plain truth test on the address.
  bridge.static_method("crc24", crc24, "The checksum of the information block.", "data")
      .method("_read_info_block", &MxtBridge::read_info_block,
              "Reads, checks and takes over the identity and the object table.")
      .method("get_object", &MxtBridge::get_object, "The first object of that type, or None.", "type_")
      .method("has_object", &MxtBridge::has_object, "Whether the controller has that object.", "type_")
      .method("object_size", &MxtBridge::object_size, "The bytes of one instance; 0 without the object.", "type_")
      .method("object_instances", &MxtBridge::object_instances, "The number of instances; 0 without the object.",
              "type_")
      .method("get_object_address", &MxtBridge::get_object_address, "The address of an instance, or -1.", "type_",
              Default{"instance", 0})
      .method("report_id_to_object", &MxtBridge::report_id_to_object,
              "The (type, instance) that sends a report id, or (0, 0).", "rid");

  // The register methods take an address, the object methods an offset within one instance,
  // counted from 0. A read can give fewer bytes than were asked for, so a caller checks the length
  // as well as None before it indexes the result. As reset_chip returns without waiting, the
  // caller must leave the controller time before the next exchange.
  bridge
      .method("read_register", &MxtBridge::read_register,
              "The bytes at an address (fewer after a short reply), or None.", "addr", "count")
      .method("write_register", &MxtBridge::write_register,
              "Writes bytes at an address; true when all were acknowledged.", "addr", "data")
      .method("read_object", &MxtBridge::read_object, "Reads at an offset of an object instance.", "type_", "offset",
              "count", Default{"instance", 0})
      .method("write_object", &MxtBridge::write_object, "Writes at an offset of an object instance.", "type_", "offset",
              "data", Default{"instance", 0})
      .method("t6_command", &MxtBridge::t6_command, "Writes one byte into the command processor.", "offset", "value")
      .method("reset_chip", &MxtBridge::reset_chip, "Commands a reset, and does not wait for it.",
              Default{"enter_bootloader", false})
      .method("calibrate", &MxtBridge::calibrate, "Commands a calibration.")
      .method("backup", &MxtBridge::backup, "Has the configuration stored in non-volatile memory.",
              Default{"code", t6::backup_value})
      .method("report_all", &MxtBridge::report_all, "Has every object send its status message.");

  // The time to collect is given in seconds but the polling interval in milliseconds. On failure
  // get_diagnostic_raw still gives three values, so unpacking works and the test belongs on the
  // first of them; get_selfcap_raw gives a bare None instead.
  bridge.method("get_message_count", &MxtBridge::get_message_count, "The number of messages waiting, or None.")
      .method("read_one_message", &MxtBridge::read_one_message, "The next message, report id first, or None.")
      .method("collect_messages", &MxtBridge::collect_messages,
              "The messages of the given object types, or of all, that arrive within the time.", "duration_s",
              Default{"obj_types", std::nullopt}, Default{"poll_ms", MxtBridge::default_poll_ms})
      .method("get_config_crc", &MxtBridge::get_config_crc,
              "The configuration checksum that the controller reports, or -1.")
      .method("get_diagnostic_raw", &MxtBridge::get_diagnostic_raw, "One frame as (data, x, y), or (None, 0, 0).",
              "mode")
      .method("get_selfcap_raw", &MxtBridge::get_selfcap_raw, "The first page of self-capacitance data, or None.",
              "mode");

  // The result of read_chg has three states, and two of them, 0 and None, count as false in
  // Python. A test such as "not read_chg()" would take a missing answer for an asserted line, so
  // compare with 0 or with None explicitly.
  bridge
      .method("bulk_command", &MxtBridge::bulk_command,
              "Sends a command to the bridge board itself; its reply, or None.", "payload",
              Default{"timeout_ms", std::nullopt})
      .method("bulk_support", &MxtBridge::bulk_support, "The board's (support level, GPIO word), or (0, 0).")
      .method("adc_dump", &MxtBridge::adc_dump, "The millivolts of each channel of ADC_NAMES, or None.")
      .method("set_power", &MxtBridge::set_power, "Switches the three rails, each after its delay.", "enable", "t5v",
              "t3v3", "tvddio")
      .method("ctrl_power", &MxtBridge::ctrl_power, "Switches the power outputs of the mask.", "mask", "onoff")
      .method("get_gpios", &MxtBridge::get_gpios, "The three GPIO bytes, or None.")
      .method("read_chg", &MxtBridge::read_chg, "The CHG line: 0 while asserted, else 1; None without an answer.")
      .method("set_gpios", &MxtBridge::set_gpios, "Sets the GPIO lines of the mask.", "mask", "values")
      .method("toggle_reset", &MxtBridge::toggle_reset, "Pulses the controller's reset line; always true.");

  // For an update, enter_bootloader comes first, then connect_bootloader once the device has
  // restarted, and then boot_read and boot_write. connect_bootloader takes no port, so with two
  // devices in their bootloaders the caller cannot choose between them.
  bridge.method("bootloader_mode", &MxtBridge::bootloader_mode, "Whether the open interface is a bootloader.")
      .method("connect_bootloader", &MxtBridge::connect_bootloader,
              "Opens the first bootloader interface, on any port.")
      .method("enter_bootloader", &MxtBridge::enter_bootloader,
              "Commands a restart into the bootloader; false without a command processor.")
      .method("boot_read", &MxtBridge::boot_read, "Up to count bytes from the bootloader, or None.", "count")
      .method("boot_write", &MxtBridge::boot_write, "Sends bytes to the bootloader; true when they went out.", "data");
}
