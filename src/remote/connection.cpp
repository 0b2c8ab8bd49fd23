#include "remote/connection.h"

#include <string_view>

namespace kesto {
namespace {

constexpr std::size_t longest_line = 1 << 20;
constexpr Int receive_size = 4096;

// A socket reports room only when a good part of what it was given has left. With megabytes in it, a client that reads
// slowly would look like one that reads nothing.
constexpr Int send_size = 1 << 16;

// How long a client may take no data, or go on sending after a refusal. A receive waits as long at a time, which is
// what ends it on Windows, where shutting a socket down need not wake the thread that waits on it.
constexpr python::Seconds patience{5.0};

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

}  // namespace

Connection::Connection(const python::Socket& socket) : socket_(socket) {
  socket_.set_timeout(patience);
  socket_.limit_send_buffer(send_size);
}

std::optional<std::string> Connection::read_line() {
  std::string line;
  std::size_t length = 0;
  while (open_) {
    if (next_ == received_.size()) {
      if (!receive()) break;
      continue;
    }
    const Byte byte = received_[next_++];
    if (byte == '\n' && length > 0) return line;
    if (byte == '\n' || byte == '\r') continue;

    if (++length > longest_line) {
      refuse_long_line();
    } else if (byte > 0x7F) {
      line += replacement_character;
    } else {
      line += static_cast<char>(byte);
    }
  }
  return std::nullopt;
}

void Connection::send(const Reply& reply) {
  const std::string frame = reply.frame();
  sending_.hold([&] {
    // Half a frame would run into the next one, so whatever breaks a frame off ends the connection.
    try {
      if (open_ && !send_all(as_bytes(frame))) end();
    } catch (const python::Error& error) {
      // A client that has left gets no more frames anyway, but the commands that it left behind are still to be run.
      if (error.is(PyExc_ConnectionError)) return;
      end();
      if (!error.is(PyExc_OSError)) throw;
    }
  });
}

void Connection::end() {
  open_ = false;
  socket_.shut_down();
}

void Connection::close() {
  open_ = false;
  sending_.hold([&] { socket_.close(); });
}

// Replaces `received_`, by nothing after a silence. False when no more will come.
bool Connection::receive() {
  return python::try_except(
      PyExc_OSError,
      [&] {
        const std::optional<Bytes> data = socket_.receive(receive_size);
        received_ = data.value_or(Bytes());
        next_ = 0;
        return !data || !data->empty();
      },
      [](const python::Error&) { return false; });
}

// False when the client has stalled.
bool Connection::send_all(ByteView data) {
  while (!data.empty()) {
    const auto taken = socket_.send(slice(data, 0, send_size));
    if (!taken) return false;
    data = slice(data, *taken);
  }
  return true;
}

void Connection::refuse_long_line() {
  sending_.hold([&] {
    send({"Line too long", false});
    open_ = false;
    socket_.shut_down_sending();
  });

  // Closing with data unread would reset the connection, and the client could lose the answer.
  const python::Seconds deadline = python::now() + patience;
  while (receive() && python::now() < deadline) {
  }
}

}  // namespace kesto
