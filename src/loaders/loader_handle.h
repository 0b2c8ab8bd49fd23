// The two loaders of `flash_loader`, as the tool reaches them. The module is loaded when the first one is made.
#pragma once

#include "link/bridge_handle.h"

#include "records/outcome.h"

namespace kesto {

inline python::Object flash_loader_module() { return python::import_module<"model.kesto_model.flash_loader">(); }

class ConfigLoaderHandle : public python::Handle {
 public:
  using Handle::Handle;

  static ConfigLoaderHandle create(const BridgeHandle& bridge) {
    return python::call_method<ConfigLoaderHandle, "ConfigLoader">(flash_loader_module(), bridge);
  }

  Outcome load(std::string_view path, bool verify, bool keep) const {
    return call<Outcome, "load">(path, python::Keyword{"verify", verify}, python::Keyword{"keep", keep});
  }
  Outcome save(std::string_view path) const { return call<Outcome, "save">(path); }
};

class FirmwareLoaderHandle : public python::Handle {
 public:
  using Handle::Handle;

  static FirmwareLoaderHandle create(const BridgeHandle& bridge) {
    return python::call_method<FirmwareLoaderHandle, "FirmwareLoader">(flash_loader_module(), bridge);
  }

  Outcome download(std::string_view enc_path, const python::Callback<bool()>& reconnect) const {
    return call<Outcome, "download">(enc_path, reconnect);
  }
  Outcome download_bridge(std::string_view enc_path) const { return call<Outcome, "download_bridge">(enc_path); }
};

}  // namespace kesto
