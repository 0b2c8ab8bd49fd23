#pragma once

#include "python/call.h"

#include <concepts>
#include <optional>
#include <string_view>
#include <vector>

#include "profile/settings.h"
#include "profile/voltage_entry.h"

namespace kesto {

// A ProfileConfig, or any object of its shape, as other modules see it. It needs nothing of this folder linked.
class ProfileHandle : public python::Handle {
 public:
  using Handle::Handle;

  std::optional<Path> xml_path() const { return Handle::get<std::optional<Path>, "xml_path">(); }
  bool has_profile() const { return !Handle::get<python::Object, "profile">().is_none(); }

  bool get_test_enable(Int idx) const { return call<bool, "get_test_enable">(idx); }

  template <class T>
  T get(const Setting<T>& row) const {
    return call_named<T>(row.name);
  }

  template <class T>
  T get(const ScreenSetting<T>& row, Int index) const {
    return call_named<T>(row.name, index);
  }

  Int sensor_9region_data(Int screen, Int region, std::string_view attr, Int fallback) const {
    return call<Int, "sensor_9region_data">(screen, region, attr, fallback);
  }

  Int selfcap_data(Int screen, Int item, std::string_view attr, Int fallback) const {
    return call<Int, "selfcap_data">(screen, item, attr, fallback);
  }

  // A template, so that an `int` is not torn between the two.
  template <std::same_as<bool> Bool>
  bool selfcap_data(Int screen, Int item, std::string_view attr, Bool fallback) const {
    return call<bool, "selfcap_data">(screen, item, attr, fallback);
  }

  // Both raise a ValueError for a malformed number.
  std::vector<VoltageEntry> hw_voltage_data() const { return call<std::vector<VoltageEntry>, "hw_voltage_data">(); }
  python::Object filldraw_patterns() const { return call<python::Object, "filldraw_patterns">(); }
};

}  // namespace kesto
