/*
 * Reads a controller's information block into the tables by which the bridge finds objects and the
 * senders of messages. The list keeps every entry, while the lookups by type see only the first
 * entry of each type. A type that the tables lack gives size 0, no instances and address -1.
 */
#include "link/mxt_bridge.h"

namespace kesto {
namespace {

python::Ref<MxtObject> share(const MxtObject& entry) {
  // The constructor leaves the report id range at 0, so the assignment that follows brings it
  // over.
  auto object =
      python::Ref<MxtObject>::make(entry.type, entry.start, entry.size, entry.instances, entry.num_report_ids);
  *object = entry;
  return object;
}

python::List<ReportSource> map_report_ids(const std::vector<MxtObject>& objects) {
  // Report ids start at 1, so an entry at index 0 makes the list index equal to the id.
  std::vector<python::Object> sources{python::to_python(ReportSource{})};
  for (const MxtObject& object : objects) {
    for (Int instance = 0; instance < object.instances; ++instance) {
      // The order must match the numbering in parse_object_table: with two instances of 3 ids,
      // indexes 1 to 3 name instance 0 and 4 to 6 name instance 1.
      sources.insert(sources.end(), object.num_report_ids, python::to_python(ReportSource{object.type, instance}));
    }
  }
  return python::List<ReportSource>(python::to_python(sources));
}

}  // namespace

bool MxtBridge::read_info_block() {
  const auto identity = read_whole(0, InfoBlock::identity_size);
  if (!identity) return false;
  // Starts at address 0 again because the checksum covers the identity bytes too.
  const auto raw = read_whole(0, info_block_size(*identity));
  if (!raw) return false;
  const auto block = parse_info_block(*raw);
  if (!block) return false;

  // Nothing is assigned before the checksum has matched, so a failed read keeps the previous
  // tables.
  family_id = block->family_id;
  variant_id = block->variant_id;
  version = block->version;
  build = block->build;
  matrix_x = block->matrix_x;
  matrix_y = block->matrix_y;
  objects = {};
  obj_by_type = {};
  for (const MxtObject& entry : block->objects) {
    const auto object = share(entry);
    objects.append(object);
    if (!has_object(entry.type)) obj_by_type.set(entry.type, object);
  }
  report_id_map = map_report_ids(block->objects);
  return true;
}

Int MxtBridge::object_size(Int type) const {
  const auto object = get_object(type);
  return object ? (*object)->size : 0;
}

Int MxtBridge::object_instances(Int type) const {
  const auto object = get_object(type);
  return object ? (*object)->instances : 0;
}

Int MxtBridge::get_object_address(Int type, Int instance) const {
  const auto object = get_object(type);
  if (!object || instance < 0 || instance >= (*object)->instances) return -1;
  // With start 500 and size 10, instance 2 is at 520.
  return checked_add((*object)->start, checked_multiply((*object)->size, instance));
}

ReportSource MxtBridge::report_id_to_object(Int rid) const {
  return rid > 0 && report_id_map.has_index(rid) ? report_id_map.at(rid) : ReportSource{};
}

}  // namespace kesto
