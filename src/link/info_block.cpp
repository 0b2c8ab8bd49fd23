/*
 * Checks and decodes the bytes in which a controller describes itself. The caller gets the total
 * length from the identity bytes, reads that many and has them parsed, and the object table is
 * decoded only once the checksum has matched. Nothing here touches the bus or keeps state.
 */
#include "link/info_block.h"

namespace kesto {
namespace {

constexpr Int entry_size = 6;
constexpr Int checksum_size = 3;
constexpr std::size_t object_count_offset = 6;

std::vector<MxtObject> parse_object_table(ByteView table) {
  std::vector<MxtObject> objects;
  Int next_report_id = 1;
  for (; table.size() >= entry_size; table = table.subspan(entry_size)) {
    MxtObject& object =
        objects.emplace_back(table[0], little_endian(table, 1, 2), table[3] + 1, table[4] + 1, table[5]);
    // An object without report ids takes no numbers from the sequence and keeps its range at 0.
    if (object.num_report_ids == 0) continue;
    object.report_id_start = next_report_id;
    // With next_report_id at 1, two instances of 3 ids each get 1 to 6, and the next object starts
    // at 7.
    next_report_id += object.instances * object.num_report_ids;
    object.report_id_end = next_report_id - 1;
  }
  return objects;
}

}  // namespace

bool is_plausible_identity(ByteView identity) {
  if (identity.size() < InfoBlock::identity_size) return false;
  const Byte family = identity[0];
  const Byte object_count = identity[object_count_offset];
  return family != 0x00 && family != 0xFF && object_count >= 1 && object_count <= 100;
}

Int info_block_size(ByteView identity) {
  return InfoBlock::identity_size + entry_size * identity[object_count_offset] + checksum_size;
}

std::optional<InfoBlock> parse_info_block(ByteView block) {
  const ByteView covered = block.first(block.size() - checksum_size);
  const Int checksum = crc24(covered);
  // A bus that reads all zeros has a matching checksum too.
  if (checksum == 0 || checksum != little_endian(block, covered.size(), checksum_size)) return std::nullopt;
  return InfoBlock{.family_id = block[0],
                   .variant_id = block[1],
                   .version = block[2],
                   .build = block[3],
                   .matrix_x = block[4],
                   .matrix_y = block[5],
                   .objects = parse_object_table(covered.subspan(InfoBlock::identity_size))};
}

Int crc24(ByteView data) {
  Int crc = 0;
  for (; !data.empty(); data = slice(data, 2)) {
    // An odd last byte counts as a word whose high byte is 0.
    crc = crc << 1 ^ little_endian(data, 0, std::min<std::size_t>(data.size(), 2));
    // The constant includes bit 24, so the XOR also clears the bit that the shift pushed out and
    // keeps crc within 24 bits.
    if ((crc & 0x1000000) != 0) crc ^= 0x180001B;
  }
  return crc;
}

}  // namespace kesto
