#include "loaders/config_loader.h"

#include "loaders/loader_messages.h"
#include "loaders/xcfg_file.h"
#include "python/clock.h"
#include "records/object_types.h"

namespace kesto {
namespace {

constexpr python::Seconds restart_time{1.0};

// Saved files contain these objects too, but nothing is lost when one of them cannot be read or written.
bool holds_configuration(Int type) {
  return type != t5_message_processor && type != t37_diagnostic_page && type != t44_message_count &&
         type != t144_message_count;
}

bool has_instance(const BridgeHandle& bridge, Int type, Int instance) {
  return bridge.get_object_address(type, instance) >= 0;
}

std::optional<Bytes> read_instance(const BridgeHandle& bridge, Int type, Int instance, Int size) {
  auto bytes = bridge.read_object(type, 0, size, instance);
  if (bytes && std::ssize(*bytes) < size) return std::nullopt;
  return bytes;
}

// The bytes that the file does not name must keep their values, so an instance is written only when it was read whole.
bool apply(const BridgeHandle& bridge, const ConfigSection& section) {
  auto bytes = read_instance(bridge, section.type, section.instance, bridge.object_size(section.type));
  if (!bytes) return false;
  for (const ConfigField& field : section.fields) pack(*bytes, field);
  return bridge.write_object(section.type, 0, *bytes, section.instance);
}

Outcome apply_and_store(const BridgeHandle& bridge, const std::vector<ConfigSection>& sections) {
  bool any_written = false;
  for (const ConfigSection& section : sections) {
    if (!has_instance(bridge, section.type, section.instance)) continue;
    if (apply(bridge, section)) {
      any_written = true;
    } else if (holds_configuration(section.type)) {
      return Outcome::failure(loader_message::config_load_failed);
    }
  }
  const bool stored = bridge.backup(t6::backup_value);
  if (!any_written) return Outcome::failure(loader_message::file_error);
  return stored ? Outcome::success(loader_message::config_loaded)
                : Outcome::failure(loader_message::config_load_failed);
}

}  // namespace

Outcome ConfigLoader::load(const Path& path, bool /*verify*/, bool keep) const {
  if (!is_file(path)) return Outcome::failure(loader_message::file_error);
  const std::vector<ConfigSection> sections = parse_xcfg(as_text(read_file(path)));
  if (sections.empty()) return Outcome::failure(loader_message::file_error);

  Outcome outcome = apply_and_store(bridge, sections);
  // Also after a failure, when the reset takes the half-written objects back to what is stored.
  if (!keep) {
    bridge.reset_chip();
    python::sleep(restart_time);
  }
  return outcome;
}

Outcome ConfigLoader::save(const Path& path) const {
  const ChipVersion chip{bridge.family_id(), bridge.variant_id(), bridge.version(), bridge.build()};
  std::vector<InstanceContent> instances;
  for (const auto& shared : bridge.objects()) {
    const MxtObject object = *shared;
    for (Int instance = 0; instance < object.instances; ++instance) {
      if (!has_instance(bridge, object.type, instance)) continue;
      if (const auto bytes = read_instance(bridge, object.type, instance, object.size)) {
        instances.push_back({object.type, instance, *bytes});
      } else if (holds_configuration(object.type)) {
        return Outcome::failure(loader_message::config_read_failed);
      }
    }
  }
  replace_file(path, as_bytes(format_xcfg(chip, instances)));
  return Outcome::success(loader_message::config_saved);
}

}  // namespace kesto
