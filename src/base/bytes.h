// Byte strings, and the little-endian numbers that the controller and the bridge board put into them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/number.h"

namespace kesto {

using Byte = std::uint8_t;
using Bytes = std::vector<Byte>;
using ByteView = std::span<const Byte>;

// Byte `index` of `value`, counted from the low end; a negative value is taken in two's complement.
constexpr Byte byte_of(Int value, int index) { return static_cast<Byte>(value >> (8 * index)); }

constexpr Byte low_byte(Int value) { return byte_of(value, 0); }

// At most `count` elements from `offset` on: fewer, or none, where the data ends before.
template <class T>
constexpr std::span<const T> slice(std::span<const T> data, std::size_t offset, std::size_t count = SIZE_MAX) {
  offset = std::min(offset, data.size());
  return data.subspan(offset, std::min(count, data.size() - offset));
}

constexpr ByteView slice(ByteView data, std::size_t offset, std::size_t count = SIZE_MAX) {
  return slice<Byte>(data, offset, count);
}

// The unsigned number in the `width` bytes at `offset`. The caller has checked that they are there.
constexpr Int little_endian(ByteView data, std::size_t offset, std::size_t width) {
  Int value = 0;
  for (std::size_t i = width; i-- > 0;) value = value << 8 | data[offset + i];
  return value;
}

// The low 16 bits of `value`, read as two's complement.
constexpr Int as_signed_16(Int value) { return static_cast<std::int16_t>(value); }

inline Bytes to_bytes(ByteView data) { return {data.begin(), data.end()}; }

void append(Bytes& target, ByteView data);

// The hexadecimal number as a byte. Throws std::invalid_argument for any other text.
Byte hex_byte(std::string_view text);

// One byte for every two hexadecimal digits that stand side by side, from left to right. All else is passed over.
Bytes hex_pairs(std::string_view text);

inline std::string_view as_text(ByteView data) { return {reinterpret_cast<const char*>(data.data()), data.size()}; }

inline ByteView as_bytes(std::string_view text) { return {reinterpret_cast<const Byte*>(text.data()), text.size()}; }

}  // namespace kesto
