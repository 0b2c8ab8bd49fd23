// Moves a controller's configuration between the chip and an xcfg file, over a bridge that the caller keeps open.
#pragma once

#include "link/bridge_handle.h"

#include "base/files.h"
#include "records/outcome.h"

namespace kesto {

class ConfigLoader {
 public:
  explicit ConfigLoader(const BridgeHandle& open_bridge) : bridge(open_bridge) {}

  // Lays the file's fields over the chip's objects, has the chip store them and, unless `keep`, resets it. The stored
  // configuration is never left half new: it is stored only when every instance has been written.
  // `verify` changes nothing.
  Outcome load(const Path& path, bool verify, bool keep) const;

  // Writes the whole configuration, or leaves the file as it was.
  Outcome save(const Path& path) const;

  BridgeHandle bridge;
};

}  // namespace kesto
