#include "tool/inproc_tool.h"

#include "python/publish.h"

using namespace kesto;
using python::Default;

PYBIND11_MODULE(inproc_tool, handle) {
  python::Module m(handle, "The interpreter of command words, which owns the connection to the controller.");
  m.require("object_link");

  python::Class<InprocTool>(m, "InprocTool",
                            "Runs command words against one controller and answers with lines of text.")
      .init<python::Ref<AllVariables>, python::Object>("all_vars", "work_dir")
      .field(KESTO_FIELD(InprocTool, av))
      .field(KESTO_FIELD(InprocTool, work_dir))
      .field(KESTO_FIELD(InprocTool, bridge))
      .field(KESTO_FIELD(InprocTool, out))
      .field("_inst", &InprocTool::inst)
      .field("_pid_to_write", &InprocTool::pid_to_write)
      .method("execute", &InprocTool::execute,
              "Runs the words in order and returns their lines; timeout is only the default time of the message words.",
              "argv", Default{"timeout", 10})
      .method("_ensure_connected", &InprocTool::ensure_connected,
              "Whether the controller answers, after connecting anew if it did not.")
      .method("_reconnect", &InprocTool::reconnect, "Closes the connection and opens it again.");
}
