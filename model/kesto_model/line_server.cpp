#include "remote/remote_control.h"

#include "python/publish.h"

using namespace kesto;
using python::Default;

PYBIND11_MODULE(line_server, handle) {
  python::Module m(handle, "Line commands for the host, over TCP.");

  python::Class<RemoteControl>(
      m, "RemoteControl", "Hands each line of its clients to a handler and frames the replies. It checks no password.")
      .constant(KESTO_CONSTANT(RemoteControl, DEFAULT_PORT))
      .constant("DEFAULT_PASSWORD", RemoteControl::default_password())
      .init<Int, CommandHandler, std::optional<std::string>, std::string>(
          Default{"port", RemoteControl::DEFAULT_PORT}, Default{"command_handler", std::nullopt},
          Default{"password", std::nullopt}, Default{"host", "0.0.0.0"})
      .field(KESTO_FIELD(RemoteControl, port))
      .field(KESTO_FIELD(RemoteControl, host))
      .field(KESTO_FIELD(RemoteControl, command_handler))
      .field(KESTO_FIELD(RemoteControl, password))
      .method("start", &RemoteControl::start, "Begins to accept clients; false when the server is running already.")
      .method("stop", &RemoteControl::stop, "Frees the port and ends every connection.")
      .method("broadcast", &RemoteControl::broadcast, "Sends one frame to every client.", "data",
              Default{"is_ok", true})
      .method("_accept_loop", &RemoteControl::accept_loop, "The body of the accept thread.", "listener")
      .method("_handle_client", &RemoteControl::handle_client, "The body of one client's thread.", "conn");
}
