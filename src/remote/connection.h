// One client of the remote control server: lines in, frames out.
//
// Only the client's own thread reads and closes. Any thread may send, or end the connection; ending leaves the socket's
// number taken, so that a call under way in another thread cannot land on whatever is opened next.
#pragma once

#include "python/socket.h"
#include "python/threading.h"

#include <optional>
#include <string>

#include "remote/reply.h"

namespace kesto {

class Connection {
 public:
  explicit Connection(const python::Socket& socket);

  const python::Socket& socket() const { return socket_; }

  // Waits for the next line that is not empty, however long that takes. Carriage returns are dropped, and a byte
  // outside ASCII becomes U+FFFD. Nothing once the connection is over, which a line that is too long also brings about.
  std::optional<std::string> read_line();

  // Sends one frame, never in the middle of another. A client that is gone misses it; one that takes no data for five
  // seconds is ended.
  void send(const Reply& reply);

  // Waits for nobody. Nothing is read or sent afterwards, not even a line that has already arrived.
  void end();

  // Lets a frame that is on its way finish first.
  void close();

 private:
  bool receive();
  bool send_all(ByteView data);
  void refuse_long_line();

  python::Socket socket_;
  python::Lock sending_;
  bool open_ = true;
  Bytes received_;
  std::size_t next_ = 0;  // The first byte of `received_` that has not been read.
};

}  // namespace kesto
