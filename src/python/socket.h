// TCP over IPv4, through the interpreter's `socket` module. Other threads run during every call.
#pragma once

#include "python/call.h"
#include "python/clock.h"

#include <optional>
#include <string_view>

namespace kesto::python {

// A call that waits gives nothing when the time-out has passed. A failure is an OSError, except where noted.
class Socket : public Handle {
 public:
  using Handle::Handle;

  // A listening socket. It can take a port that has just been given up, but none that is in use.
  static Socket listen(std::string_view host, Int port, Int backlog, Seconds timeout);

  void set_timeout(Seconds timeout) const { call<void, "settimeout">(timeout.count()); }

  // A wish, which the system may refuse.
  void limit_send_buffer(Int size) const;

  std::optional<Socket> accept() const;

  // No bytes: the peer has finished sending.
  std::optional<Bytes> receive(Int at_most) const;

  // How many of the bytes were taken.
  std::optional<std::size_t> send(ByteView data) const;

  // These three ignore an OSError: the connection is over either way.
  void shut_down_sending() const;
  void shut_down() const;
  void close() const;

  bool is(const Socket& other) const { return object().get() == other.object().get(); }

 private:
  template <Name option>
  void set_option(Int value) const;
};

// True for an OSError that says the system is short of handles or memory for the moment (EMFILE, ENFILE, ENOBUFS or
// ENOMEM), which the same call may get over once others have given theirs back.
bool is_shortage(const Error& error);

}  // namespace kesto::python
