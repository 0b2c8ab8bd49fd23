/*
 * Builds the words for register reads and writes. Offsets are written in lower-case hexadecimal
 * and type numbers in decimal, so offset 10 appears as [a].
 */
#include "agent/command_words.h"

#include <fmt/format.h>

#include "records/object_types.h"

namespace kesto {

Words joined(std::initializer_list<Words> lists) {
  Words all;
  for (const Words& list : lists) all.insert(all.end(), list.begin(), list.end());
  return all;
}

std::string value_word(Int value) { return fmt::format("{:02X}", value); }

std::string instance_word(Int instance) { return fmt::format("-inst={}", instance); }

std::string read_word(Int type, Int offset) { return fmt::format("-regr=T{}[{:x}]", type, offset); }

std::string write_word(Int type, Int offset) { return fmt::format("-regw=T{}[{:x}]", type, offset); }

Words report_all_words() { return {write_word(t6_command_processor, t6::report_all), "1"}; }

// The two low bits are set whatever control holds: 0x80 gives the word 83, followed by FE for
// ObjectT25 or 3E otherwise.
Words self_test_words(SelfTestObjectType object, Int control) {
  const Int run_all_tests = object == SelfTestObjectType::ObjectT25 ? 0xFE : 0x3E;
  return {write_word(static_cast<Int>(object), 0), value_word(control | 0x03), value_word(run_all_tests)};
}

}  // namespace kesto
