// The TCP server through which another program sends line commands to the host.
//
// One thread accepts, and each client has a thread of its own, on which the handler runs with no lock held: it may
// call `broadcast`, `stop` and `start`. Each thread keeps the server alive. None watches a common run flag, which a new
// `start` would raise again; each watches its own socket, so a thread that outlives `stop` never serves again.
#pragma once

#include "python/socket.h"
#include "python/threading.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "remote/connection.h"
#include "remote/reply.h"

namespace kesto {

class RemoteControl {
 public:
  static constexpr Int DEFAULT_PORT = 23121;

  // KESTO_REMOTE_PASSWORD as it was at the first call, which the import makes.
  static const std::string& default_password();

  // Nothing for `new_password` means the default. As a parameter's default it would show in the text of a TypeError.
  RemoteControl(Int new_port, const CommandHandler& handler, const std::optional<std::string>& new_password,
                std::string new_host);

  Int port;
  std::string host;
  CommandHandler command_handler;
  std::string password;  // Only stored: the protocol has no login.

  // False when the server is running already. When it throws, the server is stopped and holds no socket.
  bool start();

  // Frees the port and ends every connection. A handler that is running is not waited for, and its reply is lost.
  void stop();

  // Sends one frame to every client, in the order in which they connected.
  void broadcast(const python::Object& data, bool is_ok) const;

  // The bodies of the threads. The accept thread waits out a shortage of handles; any other failure stops the server.
  void accept_loop(const python::Socket& listener);
  void handle_client(const python::Socket& conn);

 private:
  using Client = std::shared_ptr<Connection>;

  bool listens_on(const python::Socket& listener) const { return server_ && server_->is(listener); }
  void accept_clients(const python::Socket& listener);
  void admit(const python::Socket& conn, const python::Socket& listener);
  void dismiss(const Client& client);

  // The work of `stop` under the lock. Gives the accept thread, which is to be waited for.
  std::optional<python::Thread> shut_down();

  // Held to change the three below, and never while waiting for a client, a handler or a thread.
  python::Lock lock_;
  std::optional<python::Socket> server_;  // There while the server runs.
  std::optional<python::Thread> thread_;
  std::vector<Client> clients_;
};

}  // namespace kesto
