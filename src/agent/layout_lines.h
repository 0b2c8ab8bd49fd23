// What the lines of "-ot" and "-activearea" say about a controller's objects, screens and key arrays.
#pragma once

#include "records/chip_record.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kesto {

// One line of the object table.
struct ObjectSummary {
  Int type = 0;
  Int instances = 0;
  Int report_ids_each = 0;
  Int first_report_id = 0;
};

struct ObjectTableSummary {
  // Of each kind, the first in the table.
  std::optional<ObjectSummary> noise;   // T72 or T62
  std::optional<ObjectSummary> screen;  // T100 or T9
  std::optional<ObjectSummary> keys;    // T15

  bool self_test_is_t25 = false;  // Otherwise T10, T11 and T12 do its work.
  bool can_ignore_nodes = false;
};

ObjectTableSummary read_object_table(std::span<const std::string> lines);

template <class Record>
struct Numbered {
  Int instance;
  Record record;
};

// The record that the line of an enabled instance describes, with its report ids from the object's summary.
std::optional<Numbered<ScreenVariables>> read_screen_line(std::string_view line, TouchScreenObjectType type,
                                                          const ObjectSummary& object);
std::optional<Numbered<KeyArrayVariables>> read_key_array_line(std::string_view line, const ObjectSummary& object);

}  // namespace kesto
