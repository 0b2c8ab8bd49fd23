// The block at address 0 in which a controller describes itself:
//
//   7 bytes       family, variant, version, build, X lines, Y lines, number of objects
//   6 bytes each  object type, start address (2), size - 1, instances - 1, report ids per instance
//   3 bytes       checksum of all that goes before
#pragma once

#include <optional>
#include <vector>

#include "base/bytes.h"

namespace kesto {

// One entry of the object table. The instances of an object lie back to back.
struct MxtObject {
  MxtObject(Int object_type, Int start_address, Int instance_size, Int instance_count, Int report_ids_each)
      : type(object_type),
        start(start_address),
        size(instance_size),
        instances(instance_count),
        num_report_ids(report_ids_each) {}

  Int type;
  Int start;
  Int size;
  Int instances;
  Int num_report_ids;
  Int report_id_start = 0;  // Both stay 0 for an object that sends no messages.
  Int report_id_end = 0;
};

struct InfoBlock {
  static constexpr Int identity_size = 7;

  Int family_id;
  Int variant_id;
  Int version;
  Int build;
  Int matrix_x;
  Int matrix_y;
  std::vector<MxtObject> objects;  // With their report ids, which count up from 1 in table order.
};

// Whether these first bytes can be a controller's, rather than those of an idle bus or of another protocol.
bool is_plausible_identity(ByteView identity);

// The size of the whole block, from its identity bytes.
Int info_block_size(ByteView identity);

// Nothing when the checksum is wrong. `block` has the size that info_block_size gave.
std::optional<InfoBlock> parse_info_block(ByteView block);

// CRC-24 with the polynomial 0x80001B, over little-endian 16-bit words.
Int crc24(ByteView data);

}  // namespace kesto
