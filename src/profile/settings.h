// The plain settings of a profile as typed constants, each named as its getter: `setting::sensor_1region_upper`.
//
// ProfileConfig's getters are published from these rows, and ProfileHandle calls them by the same rows, so a new
// setting is one line of settings.inc.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "profile/readers.h"

namespace kesto {

// What stands in for a T that is missing or unreadable. A std::string cannot be a constant.
template <class T>
using Fallback = std::conditional_t<std::is_same_v<T, std::string>, std::string_view, T>;

// An attribute of the section element itself. Its getter takes no argument.
template <class T>
struct Setting {
  const char* name;
  std::string_view section;
  std::string_view attribute;
  Reader<T> reader;
  Fallback<T> fallback;
};

// Which children of a section an index counts, and what a getter calls that index.
struct SettingIndex {
  std::string_view tag;
  const char* parameter;
};

inline constexpr SettingIndex per_screen{"ScreenData", "screen"};
inline constexpr SettingIndex per_key{"KeyArrayData", "key"};

// An attribute that each screen, or each key array, has for itself. Its getter takes the index.
template <class T>
struct ScreenSetting {
  const char* name;
  std::string_view section;
  std::string_view attribute;
  Reader<T> reader;
  Fallback<T> fallback;
  SettingIndex index = per_screen;
};

namespace setting {
#define KESTO_SETTING(Type, name, ...) inline constexpr Type name{#name, __VA_ARGS__};
#include "profile/settings.inc"
#undef KESTO_SETTING
}  // namespace setting

// Calls `visit` with every row, in the order of the table.
template <class Visitor>
void for_each_setting(const Visitor& visit) {
#define KESTO_SETTING(Type, name, ...) visit(setting::name);
#include "profile/settings.inc"
#undef KESTO_SETTING
}

}  // namespace kesto
