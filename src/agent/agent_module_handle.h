// The module `device_agent` itself, which holds the one setting that all agents share.
#pragma once

#include "python/call.h"

namespace kesto {

class AgentModuleHandle : public python::Handle {
 public:
  AgentModuleHandle() : Handle(python::import_module<"model.kesto_model.device_agent">()) {}

  Path error_log_dir() const { return get<Path, "_ERROR_LOG_DIR">(); }
};

}  // namespace kesto
