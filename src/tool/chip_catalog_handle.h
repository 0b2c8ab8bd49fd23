// The host's table of chip names, `chip_catalog.ChipCatalog`.
#pragma once

#include "python/call.h"

#include <string>

namespace kesto {

class ChipCatalogHandle : public python::Handle {
 public:
  using Handle::Handle;

  static ChipCatalogHandle create() {
    return python::call_method<ChipCatalogHandle, "ChipCatalog">(
        python::import_module<"model.kesto_model.chip_catalog">());
  }

  std::string get_chip_name(Int family_id, Int variant_id) const {
    return python::str(call<python::Object, "get_chip_name">(family_id, variant_id));
  }
};

}  // namespace kesto
