// How the text of an attribute becomes a value. The numbers are read by base/number.h.
//
// All inline: the rows of settings.h point to them, and a module may use those without linking this folder.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/number.h"
#include "base/text.h"

namespace kesto {

// Gives nothing for a text that does not fit its rule.
template <class T>
using Reader = std::optional<T> (*)(std::string_view text);

// The charge time at which a reference is taken: the controller's own, half of that, or one from the profile.
enum class ChargeTimeType : Int { full, half, custom };

inline std::optional<std::string> verbatim(std::string_view text) { return std::string(text); }

// "true", "yes", "false" and "no" in any letter case, or a decimal integer, which is true above 0, however large.
inline std::optional<bool> to_bool(std::string_view text) {
  const std::string word = to_lower(trim(text));
  if (word == "true" || word == "yes") return true;
  if (word == "false" || word == "no") return false;
  if (const auto sign = decimal_sign(word)) return *sign > 0;
  return std::nullopt;
}

inline std::optional<ChargeTimeType> ct_type(std::string_view text) {
  static constexpr auto ct_map = std::to_array<std::pair<std::string_view, ChargeTimeType>>({
      {"fullct", ChargeTimeType::full},
      {"halfct", ChargeTimeType::half},
      {"customct", ChargeTimeType::custom},
  });
  const std::string word = to_lower(trim(text));
  for (const auto& [name, type] : ct_map) {
    if (name == word) return type;
  }
  return std::nullopt;
}

}  // namespace kesto
