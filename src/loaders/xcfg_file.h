// The text form of a controller's configuration: a section for each object instance, a line for each field.
//
//   [OBJECT_T7 INSTANCE 0]
//   0 1 BYTE[0]=32               offset, size in bytes, any name, value
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"

namespace kesto {

struct ConfigField {
  Int offset;
  Int size;
  Int value;
};

struct ConfigSection {
  Int type;
  Int instance;
  std::vector<ConfigField> fields;
};

// The sections that hold a field. Sections and fields stand in the order of their first mention, with the content of
// their last. Never fails: any other line is passed over.
std::vector<ConfigSection> parse_xcfg(std::string_view text);

// Lays a field over the bytes of its instance, low byte first. One that does not fit, or is not 1, 2 or 4 bytes
// wide, changes nothing.
void pack(std::span<Byte> instance, const ConfigField& field);

struct ChipVersion {
  Int family_id;
  Int variant_id;
  Int version;
  Int build;
};

struct InstanceContent {
  Int type;
  Int instance;
  Bytes bytes;
};

std::string format_xcfg(const ChipVersion& chip, std::span<const InstanceContent> instances);

}  // namespace kesto
