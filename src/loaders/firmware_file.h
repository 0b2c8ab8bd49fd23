// The encoded firmware file: frames back to back, each a big-endian 16-bit length and that many bytes. The file holds
// either these bytes or their hexadecimal digits.
#pragma once

#include <vector>

#include "base/bytes.h"

namespace kesto {

// The frames as they go to the bootloader, length included. A length of 0, one stray byte or a tail of padding ends
// the list. A frame that is cut short gives no frames at all: half an image must never be flashed.
std::vector<Bytes> parse_firmware(ByteView file);

}  // namespace kesto
