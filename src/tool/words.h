// What each command word does, by family. A handler answers only by the lines that it emits; their texts, widths and
// blanks are a contract with the agent.
#pragma once

#include "tool/inproc_tool.h"

#include "tool/command.h"

namespace kesto {

using WordHandler = void(InprocTool& tool, const Command& command);

// identity_words.cpp
WordHandler do_lp, do_identify, do_object_table;

// active_area_word.cpp
WordHandler do_activearea;

// register_words.cpp
WordHandler do_select_instance, do_regr_obj, do_regr_addr, do_regw_obj, do_regw_addr;

// chip_words.cpp
WordHandler do_reset, do_calib, do_backup, do_checksum;

// board_words.cpp
WordHandler do_togglereset, do_adc_get, do_power, do_ctrl_power, do_5055_on, do_5055_off;
WordHandler do_setio, do_set_gpios, do_get_gpios;

// capture_words.cpp
WordHandler do_sensor, do_selfcap_text;

// message_word.cpp
WordHandler do_messages;

// loader_words.cpp
WordHandler do_firmware, do_firmware_bridge, do_load_config, do_read_config;

// product_data_words.cpp
WordHandler do_pid, do_uid, do_select_pid, do_write_pidthqa, do_read_thqa, do_write_serial, do_read_serial;

}  // namespace kesto
