#pragma once

#include <type_traits>

namespace kesto {

// Runs `cleanup` after `body`, however that ends, and passes on the body's result or exception.
//
// Unlike a destructor, `cleanup` may throw, as anything that talks to the device or the host can; its exception then
// takes the place of the body's.
template <class Body, class Cleanup>
auto with_cleanup(const Body& body, const Cleanup& cleanup) {
  const auto run_body = [&] {
    try {
      return body();
    } catch (...) {
      cleanup();
      throw;
    }
  };
  if constexpr (std::is_void_v<decltype(body())>) {
    run_body();
    cleanup();
  } else {
    auto result = run_body();
    cleanup();
    return result;
  }
}

}  // namespace kesto
