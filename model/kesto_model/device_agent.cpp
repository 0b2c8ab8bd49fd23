#include "agent/device_agent.h"

#include "agent/error_log.h"
#include "python/publish.h"

using namespace kesto;
using python::Default;

PYBIND11_MODULE(device_agent, handle) {
  python::Module m(handle,
                   "Every operation on a device, as a method. Errors of the device go to error.txt in _ERROR_LOG_DIR.");
  m.require("device_facts");
  m.require("node_frame");

  m.constant("_ERROR_LOG_DIR", default_error_log_dir);

  python::Class<StatisticData>(m, "StatisticData",
                               "The statistics of one kind of frame. Mean is the median, Avg the mean.")
      .init<>()
      .field(KESTO_FIELD(StatisticData, Max))
      .field(KESTO_FIELD(StatisticData, Min))
      .field(KESTO_FIELD(StatisticData, Mean))
      .field(KESTO_FIELD(StatisticData, Avg))
      .field(KESTO_FIELD(StatisticData, Sum))
      .field(KESTO_FIELD(StatisticData, Cnt))
      .field(KESTO_FIELD(StatisticData, Max_NoBorder))
      .field(KESTO_FIELD(StatisticData, Min_NoBorder))
      .field(KESTO_FIELD(StatisticData, Mean_NoBorder))
      .field(KESTO_FIELD(StatisticData, Avg_NoBorder))
      .field(KESTO_FIELD(StatisticData, Sum_NoBorder))
      .field(KESTO_FIELD(StatisticData, Cnt_NoBorder));

  python::Class<DeviceAgent> agent(m, "DeviceAgent",
                                   "One device. A device that fails shows in a result, never as an exception.");
  agent.init<python::Object, python::Object>("exe_path", "work_dir")
      .field(KESTO_FIELD(DeviceAgent, exe_path))
      .field(KESTO_FIELD(DeviceAgent, work_dir))
      .field(KESTO_FIELD(DeviceAgent, all_vars))
      .field(KESTO_FIELD(DeviceAgent, sensor))
      .field(KESTO_FIELD(DeviceAgent, msg))
      .field(KESTO_FIELD(DeviceAgent, message))
      .field(KESTO_FIELD(DeviceAgent, adc))
      .field(KESTO_FIELD(DeviceAgent, i2c_blacklist))
      .field(KESTO_FIELD(DeviceAgent, statistic))
      .field(KESTO_FIELD(DeviceAgent, thqa))
      .field("_engine", &DeviceAgent::engine);

  agent
      .method("run", &DeviceAgent::run,
              "Runs command words and leaves their lines in msg; always true. timeout stops no command.", "base_args",
              "timeout", Default{"parse_message", false})
      .method("find_keyword", &DeviceAgent::find_keyword, "Whether a line of msg holds the text, in any letter case.",
              "keyword")
      .method("list_device", &DeviceAgent::list_device, "The paths of the devices that could be opened.")
      .method("read_live_slave_address", &DeviceAgent::read_live_slave_address,
              "The bus address at which the controller answers (0 without a bridge board), or None.");

  agent
      .method("is_bridge_board", &DeviceAgent::is_bridge_board,
              "Whether QVR_OpenDevice names a bridge board, which the tool's text never does: ask AdapterBoard.")
      .method("clear_current_chip_info", &DeviceAgent::clear_current_chip_info,
              "Forgets the chip's identity and its frames.")
      .method("get_chip_basic_information", &DeviceAgent::get_chip_basic_information,
              "Reads the identity and the matrix size into all_vars; always true.")
      .method("get_chip_profile", &DeviceAgent::get_chip_profile,
              "Reads the identity and the charge time and starts a self test; true when a controller answered.")
      .method("prepare_fundamental_data", &DeviceAgent::prepare_fundamental_data,
              "Reads the objects, screens and key arrays into all_vars; false when that fails or none is enabled.");

  agent
      .method("parse_message", &DeviceAgent::parse_message,
              "Gathers the message lines of msg, and sets the state fields of all_vars anew; always true.")
      .method("read_messages", &DeviceAgent::read_messages,
              "Runs one message word, such as -mt*=1, and appends its lines to message; always true.", "obj_arg")
      .method("get_last_message", &DeviceAgent::get_last_message,
              "The position in message of an object's newest line, or -1.", "obj_idx")
      .method("get_all_selftest_messages", &DeviceAgent::get_all_selftest_messages,
              "Runs the self test; the positions of its object's lines in message, newest first.")
      .method("get_checksum", &DeviceAgent::get_checksum, "The configuration checksum; 0 when the chip reports none.");

  const Default instance{"instance", 0};
  agent
      .method("get_object_data", &DeviceAgent::get_object_data, "Up to 64 bytes of an object, or None.", "obj",
              "offset", "num_bytes", instance)
      .method("set_object_data", &DeviceAgent::set_object_data,
              "Writes up to 32 bytes into an object; true when they were acknowledged.", "obj", "offset", "data",
              instance)
      .static_method("_parse_hex_bytes", DeviceAgent::parse_hex_bytes,
                     "The bytes of hexadecimal numbers between blanks.", "s");

  agent
      .method("reset", &DeviceAgent::reset,
              "Resets the controller and waits for it; returns (ok, code): 0 done, 1 no device, 2 a board that cannot "
              "serve it, 3 in its bootloader, 4 no answer.")
      .method("calib", &DeviceAgent::calib, "Commands a calibration; true when it was acknowledged.")
      .method("backup", &DeviceAgent::backup, "Has the configuration stored; true when that was acknowledged.",
              Default{"code", std::nullopt})
      .method("toggle_reset", &DeviceAgent::toggle_reset, "Pulses the reset line; always true.")
      .method("get_chg", &DeviceAgent::get_chg, "The CHG line: 0 while asserted, else 1; None when it cannot be read.")
      .method("get_adc", &DeviceAgent::get_adc,
              "Reads the board's channels into adc, and its bulk level and GPIO word into all_vars.")
      .method("set_power", &DeviceAgent::set_power, "Switches a D21 board's power, then waits tm_after milliseconds.",
              "is_en", "tm5v", "tm3v3", "tm_vddio", "tm_after")
      .method("power_5055", &DeviceAgent::power_5055, "Switches a 5055 board's power; always true.", "is_en")
      .method("set_io", &DeviceAgent::set_io, "Runs -setio, which sets nothing; always true.", "a", "b", "c");

  agent.method("fw_upgrade", &DeviceAgent::fw_upgrade, "Flashes the controller; returns (ok, text).", "enc_path")
      .method("fw_upgrade_bridge", &DeviceAgent::fw_upgrade_bridge,
              "Flashes a device that is in its bootloader; returns (ok, text).", "enc_path")
      .method(
          "load_xcfg", &DeviceAgent::load_xcfg,
          "Loads and stores a configuration file; true when that succeeded. verify checks nothing, and cancels keep.",
          "xcfg_path", Default{"verify", false}, Default{"keep", false})
      .method("read_xcfg", &DeviceAgent::read_xcfg, "Saves the chip's configuration; true when that succeeded.",
              "xcfg_path")
      .method("write_pidthqa", &DeviceAgent::write_pidthqa,
              "Asks the tool to write the product id and THQA data, which it cannot.", "pid", "thqa_file")
      .method("get_thqa", &DeviceAgent::get_thqa, "Asks the tool for the THQA data, which it cannot read.", "out_file")
      .method("write_usb_serial", &DeviceAgent::write_usb_serial,
              "True when the controller answers; the tool stores no serial number.", "sn")
      .method("read_usb_serial", &DeviceAgent::read_usb_serial, "The lines of -snr, which hold no serial number.");

  const Default screen{"screen", screen_all};
  agent
      .method("collect_sensor", &DeviceAgent::collect_sensor,
              "Captures frames of one kind into sensor; for one screen, also computes its statistics.", "datatype",
              Default{"num_frames", 1}, screen)
      .method("get_selfcap_ref_delta", &DeviceAgent::get_selfcap_ref_delta,
              "Captures the self-capacitance references and deltas; true when both came.")
      .method("get_node_frame", &DeviceAgent::get_node_frame,
              "One node of the captured frames as (True, value), or (False, 0).", "datatype", "off_x", "off_y",
              Default{"frame_index", 0}, screen)
      .method("is_dual_x_enabled", &DeviceAgent::is_dual_x_enabled,
              "Whether the last X line of the first frame reads zero.", "datatype", screen)
      .method("cal_statistic", &DeviceAgent::cal_statistic,
              "Computes the statistics of the held frames; ignore_node(x, y, screen) leaves nodes out.", "datatype",
              Default{"frame_num", 1}, screen, Default{"ignore_node", std::nullopt})
      .method("get_statistic_data", &DeviceAgent::get_statistic_data, "The last statistics of that kind, or None.",
              "datatype")
      .static_method("calculate_statistic_list", calculate_statistic_list,
                     "The (maximum, minimum, median, mean) of numbers.", "data_list");
}
