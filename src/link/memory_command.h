// The one frame by which the bridge reaches the bus: 0x51, the number of bytes to write, the number to read back,
// then the bytes to write. The reply is a status, a byte that means nothing to us, then the bytes read.
#pragma once

#include "base/bytes.h"

namespace kesto::memory_command {

inline constexpr Byte code = 0x51;
inline constexpr Byte status_read_ok = 0x00;
inline constexpr Byte status_write_ok = 0x04;
inline constexpr std::size_t reply_header_size = 2;

// The most data bytes in one command, however large the interface's reports are.
inline constexpr Int largest_chunk = 58;

// Only the low 8 bits of each count are sent.
inline Bytes frame(ByteView to_write, Int read_count) {
  Bytes frame{code, low_byte(std::ssize(to_write)), low_byte(read_count)};
  append(frame, to_write);
  return frame;
}

// A register access writes the low 16 bits of the address first.
inline Bytes register_frame(Int address, ByteView to_write, Int read_count) {
  Bytes addressed{byte_of(address, 0), byte_of(address, 1)};
  append(addressed, to_write);
  return frame(addressed, read_count);
}

}  // namespace kesto::memory_command
