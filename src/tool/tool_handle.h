// An `inproc_tool.InprocTool`, as the agent reaches it. The module is loaded when the first one is made.
#pragma once

#include "link/bridge_handle.h"

#include <string>
#include <vector>

#include "python/list.h"
#include "records/chip_record.h"

namespace kesto {

class ToolHandle : public python::Handle {
 public:
  using Handle::Handle;

  static ToolHandle create(const python::Ref<AllVariables>& all_vars, const python::Object& work_dir) {
    return python::call_method<ToolHandle, "InprocTool">(python::import_module<"model.kesto_model.inproc_tool">(),
                                                         all_vars, work_dir);
  }

  python::List<std::string> execute(const std::vector<std::string>& argv, Int timeout) const {
    return call<python::List<std::string>, "execute">(argv, timeout);
  }
  bool ensure_connected() const { return call<bool, "_ensure_connected">(); }
  python::Callback<bool()> reconnect_method() const { return get<python::Callback<bool()>, "_reconnect">(); }
  BridgeHandle bridge() const { return get<BridgeHandle, "bridge">(); }
};

}  // namespace kesto
