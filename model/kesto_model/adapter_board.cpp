#include "board/adapter_board.h"

#include "python/publish.h"

using namespace kesto;
using python::Default;

PYBIND11_MODULE(adapter_board, handle) {
  python::Module m(handle,
                   "Tells the kind of bridge board, and switches its power, through a device_agent.DeviceAgent.");

  m.constant_class("D21PortGpio", "The pin numbers of the D21 board.",
                   {
                       {KESTO_CONSTANT(D21PortGpio, GPIO_0)},
                       {KESTO_CONSTANT(D21PortGpio, GPIO_1)},
                       {KESTO_CONSTANT(D21PortGpio, GPIO_2)},
                       {KESTO_CONSTANT(D21PortGpio, GPIO_3)},
                       {KESTO_CONSTANT(D21PortGpio, GPIO_4)},
                       {KESTO_CONSTANT(D21PortGpio, GPIO_5)},
                       {KESTO_CONSTANT(D21PortGpio, CTRL_PWR)},
                       {KESTO_CONSTANT(D21PortGpio, CTRL_5V)},
                       {KESTO_CONSTANT(D21PortGpio, CTRL_3V3)},
                       {KESTO_CONSTANT(D21PortGpio, CTRL_VDDIO)},
                       {KESTO_CONSTANT(D21PortGpio, CTRL_RST)},
                       {KESTO_CONSTANT(D21PortGpio, CTRL_CHG)},
                       {KESTO_CONSTANT(D21PortGpio, CTRL_BLMode)},
                   });
  // The delays of a switch are a plain dictionary of "d5v", "d3v3", "dvddio" and "total".
  m.constant("PowerDelays", python::get_attribute<python::Object, "dict">(python::import_module<"builtins">()));

  const Default mxt{"mxt", std::nullopt};
  const Default delays{"delays", std::nullopt};

  python::Class<AdapterBoard>(
      m, "AdapterBoard",
      "The bridge board of one agent, whose get_adc must run first. Each call may name another agent.")
      .init<AdapterBoard::Agent>(mxt)
      .constant(KESTO_CONSTANT(AdapterBoard, BOARD_NONE))
      .constant(KESTO_CONSTANT(AdapterBoard, BOARD_5055))
      .constant(KESTO_CONSTANT(AdapterBoard, BOARD_USB5030))
      .constant(KESTO_CONSTANT(AdapterBoard, BOARD_D21))
      .constant(KESTO_CONSTANT(AdapterBoard, BOARD_D21_BOOTLOADER))
      .constant("DEFAULT_ON_DELAYS", no_delays())
      .constant("DEFAULT_OFF_DELAYS", no_delays())
      .field(KESTO_FIELD(AdapterBoard, mxt))
      .field(KESTO_FIELD(AdapterBoard, board_type))
      .field(KESTO_FIELD(AdapterBoard, is_power_ctrl))
      .method("detect_board", &AdapterBoard::detect_board,
              "The kind of board, by the chip record alone: call the agent's get_adc first.", mxt)
      .method("is_bridge_board", &AdapterBoard::is_bridge_board, "Whether it is a 5055 or a D21 board.", mxt)
      .method("is_power_controlled_by_d21", &AdapterBoard::is_power_controlled_by_d21,
              "Whether the board's GPIO word says that it switches the power.", mxt)
      .method("get_bulk_support_level", &AdapterBoard::get_bulk_support_level,
              "The board's level of bulk support; asks the board when the record holds none.", mxt)
      .method("power_on", &AdapterBoard::power_on, "Switches the power on; false for a board that cannot.", mxt, delays)
      .method("power_off", &AdapterBoard::power_off, "Switches the power off; false for a board that cannot.", mxt,
              delays)
      .method("power_control", &AdapterBoard::power_control,
              "Switches the power if the board controls it; returns (ok, is_power_ctrl).", "is_on", mxt, delays)
      .method("toggle_reset", &AdapterBoard::toggle_reset, "Pulses the controller's reset line.", mxt)
      .method("update_firmware", &AdapterBoard::update_firmware,
              "Flashes a board that is in its bootloader; returns (ok, text).", mxt, Default{"enc_path", std::nullopt});
}
