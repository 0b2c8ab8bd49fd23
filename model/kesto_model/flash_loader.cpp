#include "loaders/config_loader.h"
#include "loaders/firmware_loader.h"
#include "python/publish.h"

using namespace kesto;
using python::Default;

PYBIND11_MODULE(flash_loader, handle) {
  python::Module m(handle, "Loads configuration and firmware files into a controller, over an object_link.MxtBridge.");

  python::Class<ConfigLoader>(m, "ConfigLoader", "Moves the configuration between the chip and an xcfg file.")
      .init<BridgeHandle>("bridge")
      .field(KESTO_FIELD(ConfigLoader, bridge))
      .method("load", &ConfigLoader::load,
              "Applies and stores the file, then resets the chip unless keep; returns (ok, message). verify changes "
              "nothing.",
              "path", Default{"verify", false}, Default{"keep", false})
      .method("save", &ConfigLoader::save,
              "Writes the whole configuration, or leaves the file as it was; returns (ok, message).", "path");

  python::Class<FirmwareLoader>(m, "FirmwareLoader", "Flashes an encoded firmware file through a bootloader.")
      .init<BridgeHandle>("bridge")
      .field(KESTO_FIELD(FirmwareLoader, bridge))
      .method("download", &FirmwareLoader::download,
              "Flashes the controller, then calls reconnect() each second until it gives true for a device that is not "
              "a bootloader, for up to 10 s; returns (ok, message).",
              "enc_path", "reconnect")
      .method("download_bridge", &FirmwareLoader::download_bridge,
              "Flashes a device that is a bootloader already, and closes it; returns (ok, message).", "enc_path");
}
