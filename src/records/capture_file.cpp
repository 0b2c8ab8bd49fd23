#include "records/capture_file.h"

#include <array>
#include <stdexcept>

namespace kesto {

CaptureHeader read_capture_header(ByteView file) {
  if (file.size() < CaptureHeader::size) throw std::out_of_range("the capture is shorter than its header");
  return {.format = file[0], .x_size = file[1], .y_size = file[2], .signed_flag = file[3]};
}

std::vector<Frame> read_capture_frames(ByteView file) {
  const CaptureHeader header = read_capture_header(file);
  const std::size_t record_size = CaptureHeader::size + header.node_bytes();
  std::vector<Frame> frames;
  for (; file.size() >= record_size; file = file.subspan(record_size)) {
    frames.push_back(read_nodes(file.subspan(CaptureHeader::size, header.node_bytes()), header.signed_flag));
  }
  return frames;
}

void append_capture_record(Bytes& file, const CaptureHeader& header, ByteView nodes) {
  append(file, std::array{header.format, header.x_size, header.y_size, header.signed_flag});
  append(file, nodes);
}

Int convert_byte(Int signed_info, Int low, Int high) {
  const Int value = (high << 8 | low) & 0xFFFF;
  return signed_info == 1 ? as_signed_16(value) : value;
}

std::vector<Int> read_nodes(ByteView data, Int signed_info) {
  std::vector<Int> nodes(data.size() / 2);
  for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i] = convert_byte(signed_info, data[2 * i], data[2 * i + 1]);
  return nodes;
}

}  // namespace kesto
