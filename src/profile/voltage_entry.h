#pragma once

#include "python/dict.h"

#include <string>

namespace kesto {

// One channel of the voltage and current item. Python sees a dictionary, keyed by the names of the fields.
struct VoltageEntry {
  std::string name;
  bool check = false;
  Int value = 0;  // nominal
  std::string unit;
  Int percent = 0;  // the tolerance around `value`
};

namespace python {

template <>
struct Converter<VoltageEntry> {
  static VoltageEntry from(const Object& record) {
    return {.name = get_item<std::string>(record, "name"),
            .check = get_item<bool>(record, "check"),
            .value = get_item<Int>(record, "value"),
            .unit = get_item<std::string>(record, "unit"),
            .percent = get_item<Int>(record, "percent")};
  }
  static Object to(const VoltageEntry& entry) {
    const Dict<std::string, Object> record;
    record.set("name", to_python(entry.name));
    record.set("check", to_python(entry.check));
    record.set("value", to_python(entry.value));
    record.set("unit", to_python(entry.unit));
    record.set("percent", to_python(entry.percent));
    return record.object();
  }
};

}  // namespace python
}  // namespace kesto
