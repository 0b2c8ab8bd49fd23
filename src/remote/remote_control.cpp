#include "remote/remote_control.h"

#include <algorithm>
#include <utility>

#include "base/cleanup.h"
#include "python/environment.h"
#include "python/ref.h"

namespace kesto {
namespace {

constexpr Int backlog = 5;
constexpr python::Seconds accept_timeout{1.0};
constexpr python::Seconds join_timeout{2.0};

// How long the accept thread waits before it tries again when the system is short of handles, at first and at most.
constexpr python::Seconds first_pause{0.1};
constexpr python::Seconds longest_pause{1.0};

}  // namespace

const std::string& RemoteControl::default_password() {
  static const std::string at_import = python::environment_variable("KESTO_REMOTE_PASSWORD");
  return at_import;
}

RemoteControl::RemoteControl(Int new_port, const CommandHandler& handler,
                             const std::optional<std::string>& new_password, std::string new_host)
    : port(new_port),
      host(std::move(new_host)),
      command_handler(handler),
      password(new_password.value_or(default_password())) {}

bool RemoteControl::start() {
  return lock_.hold([&] {
    if (server_) return false;
    const auto listener = python::Socket::listen(std::string(host), port, backlog, accept_timeout);
    server_ = listener;
    try {
      thread_ = python::Thread::start<"_accept_loop">(python::Ref<RemoteControl>::of(*this).object(), listener);
    } catch (...) {
      stop();
      throw;
    }
    return true;
  });
}

void RemoteControl::stop() {
  if (const auto thread = lock_.hold([&] { return shut_down(); })) thread->join(join_timeout);
}

std::optional<python::Thread> RemoteControl::shut_down() {
  if (const auto listener = std::exchange(server_, std::nullopt)) {
    listener->shut_down();  // On Linux, closing alone neither wakes the accept thread nor frees the port.
    listener->close();
  }
  for (const Client& client : std::vector(clients_)) client->end();
  return std::exchange(thread_, std::nullopt);
}

void RemoteControl::broadcast(const python::Object& data, bool is_ok) const {
  const Reply reply{python::ascii_str(data), is_ok};
  for (const Client& client : std::vector(clients_)) client->send(reply);
}

// Whatever ends the loop while the server still listens on `listener` stops the server: a server that accepts nobody
// would otherwise look like one that runs, and `start` would refuse to bring it back.
void RemoteControl::accept_loop(const python::Socket& listener) {
  with_cleanup([&] { accept_clients(listener); },
               [&] {
                 lock_.hold([&] {
                   if (listens_on(listener)) shut_down();  // The thread that ends is this one: it is not waited for.
                 });
               });
}

// Ends quietly on a socket error that is neither a lost client nor a shortage.
void RemoteControl::accept_clients(const python::Socket& listener) {
  python::Seconds pause = first_pause;
  while (listens_on(listener)) {
    try {
      if (const auto conn = listener.accept()) admit(*conn, listener);
      pause = first_pause;
    } catch (const python::Error& error) {
      // A client that gave up before it was accepted is no reason to turn the next ones away.
      if (error.is(PyExc_ConnectionError)) continue;
      // A shortage passes when others close their files. The clients that connect meanwhile wait in the backlog.
      if (python::is_shortage(error)) {
        python::sleep(pause);
        pause = std::min(2 * pause, longest_pause);
        continue;
      }
      if (error.is(PyExc_OSError)) return;
      throw;
    }
  }
}

void RemoteControl::handle_client(const python::Socket& conn) {
  const auto found = std::ranges::find_if(clients_, [&](const Client& client) { return client->socket().is(conn); });
  if (found == clients_.end()) throw python::Error(PyExc_ValueError, "the socket is not a client of this server");

  const Client client = *found;
  with_cleanup(
      [&] {
        while (const auto line = client->read_line()) {
          if (const auto reply = reply_to(*line, CommandHandler(command_handler))) client->send(*reply);
        }
      },
      [&] { dismiss(client); });
}

// A client that cannot be served is closed, and the server goes on.
void RemoteControl::admit(const python::Socket& conn, const python::Socket& listener) {
  const auto client = std::make_shared<Connection>(conn);
  const bool listed = lock_.hold([&] {
    if (!listens_on(listener)) return false;  // Accepted just as the server stopped.
    clients_.push_back(client);
    return true;
  });
  if (!listed) {
    client->close();
    return;
  }

  python::try_except(
      PyExc_RuntimeError,
      [&] { python::Thread::start<"_handle_client">(python::Ref<RemoteControl>::of(*this).object(), conn); },
      [&](const python::Error&) { dismiss(client); });
}

// Off the list first, so that `stop` never ends a socket that is being closed.
void RemoteControl::dismiss(const Client& client) {
  lock_.hold([&] { std::erase(clients_, client); });
  client->close();
}

}  // namespace kesto
