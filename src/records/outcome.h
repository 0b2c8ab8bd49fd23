#pragma once

#include <string>
#include <string_view>
#include <tuple>

namespace kesto {

// The pair (ok, message) of an operation that says how it went.
struct Outcome {
  bool ok = false;
  std::string message;
  static constexpr std::tuple as_tuple{&Outcome::ok, &Outcome::message};

  static Outcome success(std::string_view text) { return {true, std::string(text)}; }
  static Outcome failure(std::string_view text) { return {false, std::string(text)}; }
};

}  // namespace kesto
