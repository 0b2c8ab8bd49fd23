// The binary file in which captured frames travel from the tool to the agent.
//
// It is a run of records, one for each frame: a header of four bytes (format code, X lines, Y lines, signed flag), then
// the nodes as 16-bit little-endian values. The first header holds for all records.
#pragma once

#include <vector>

#include "base/bytes.h"

namespace kesto {

// Node (x, y) of a frame with `y_size` Y lines is element x * y_size + y.
using Frame = std::vector<Int>;

inline constexpr Byte reference_format = 16;
inline constexpr Byte delta_format = 23;

struct CaptureHeader {
  static constexpr std::size_t size = 4;

  Byte format;
  Byte x_size;
  Byte y_size;
  Byte signed_flag;

  bool holds_references() const { return format == reference_format || format == 17; }
  bool holds_nodes() const { return holds_references() || format == delta_format || format == 24; }
  std::size_t node_bytes() const { return std::size_t{2} * x_size * y_size; }
};

// Throws std::out_of_range when `file` is too short to have a header.
CaptureHeader read_capture_header(ByteView file);

// The frames of the whole records; bytes after the last of them are ignored.
std::vector<Frame> read_capture_frames(ByteView file);

void append_capture_record(Bytes& file, const CaptureHeader& header, ByteView nodes);

// One node from its two bytes. Only a flag of exactly 1 means two's complement.
Int convert_byte(Int signed_info, Int low, Int high);

// The 16-bit values of `data`; an odd last byte is dropped.
std::vector<Int> read_nodes(ByteView data, Int signed_info);

}  // namespace kesto
