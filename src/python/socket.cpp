#include "python/socket.h"

#include <string>
#include <utility>

namespace kesto::python {
namespace {

// The same on every platform. Not looked up, because a host may stop its server when nothing can be imported any more.
constexpr Int shut_wr = 1;
constexpr Int shut_rdwr = 2;

template <Name name>
Object socket_constant() {
  return get_attribute<Object, name>(import_module<"socket">());
}

bool on_windows() { return get_attribute<std::string, "platform">(import_module<"sys">()) == "win32"; }

template <class Wait>
auto unless_timed_out(const Wait& wait) {
  using Result = std::optional<decltype(wait())>;
  return try_except(
      PyExc_TimeoutError, [&] { return Result(wait()); },
      [](const Error& error) {
        // With an error number it is not our time-out but the network's, and the connection is lost.
        if (!get_attribute<Object, "errno">(error.value()).is_none()) throw error;
        return Result();
      });
}

template <Name name>
Int error_number() {
  return get_attribute<Int, name>(import_module<"errno">());
}

template <class Body>
void ignoring_os_error(const Body& body) {
  try_except(PyExc_OSError, body, [](const Error&) {});
}

}  // namespace

template <Name option>
void Socket::set_option(Int value) const {
  call<void, "setsockopt">(socket_constant<"SOL_SOCKET">(), socket_constant<option>(), value);
}

Socket Socket::listen(std::string_view host, Int port, Int backlog, Seconds timeout) {
  const auto socket = call_method<Socket, "socket">(import_module<"socket">(), socket_constant<"AF_INET">(),
                                                    socket_constant<"SOCK_STREAM">());
  try {
    // Windows frees a port at once without the option, and with it would hand over one that is in use.
    if (!on_windows()) socket.set_option<"SO_REUSEADDR">(1);
    socket.call<void, "bind">(std::pair(host, port));
    socket.call<void, "listen">(backlog);
    socket.set_timeout(timeout);
  } catch (...) {
    socket.close();
    throw;
  }
  return socket;
}

void Socket::limit_send_buffer(Int size) const {
  ignoring_os_error([&] { set_option<"SO_SNDBUF">(size); });
}

std::optional<Socket> Socket::accept() const {
  return unless_timed_out([&] { return call<std::pair<Socket, Object>, "accept">().first; });
}

std::optional<Bytes> Socket::receive(Int at_most) const {
  return unless_timed_out([&] { return call<Bytes, "recv">(at_most); });
}

std::optional<std::size_t> Socket::send(ByteView data) const {
  return unless_timed_out([&] { return call<std::size_t, "send">(data); });
}

void Socket::shut_down_sending() const {
  ignoring_os_error([&] { call<void, "shutdown">(shut_wr); });
}

void Socket::shut_down() const {
  ignoring_os_error([&] { call<void, "shutdown">(shut_rdwr); });
}

void Socket::close() const {
  ignoring_os_error([&] { call<void, "close">(); });
}

bool is_shortage(const Error& error) {
  if (!error.is(PyExc_OSError)) return false;
  const auto number = get_attribute<std::optional<Int>, "errno">(error.value());
  // Looked up, because Windows numbers some of them differently.
  return number && (*number == error_number<"EMFILE">() || *number == error_number<"ENFILE">() ||
                    *number == error_number<"ENOBUFS">() || *number == error_number<"ENOMEM">());
}

}  // namespace kesto::python
