// Building lists of command words, for the agent and for the callers of its `run`.
#pragma once

#include "records/chip_record.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace kesto {

using Words = std::vector<std::string>;

Words joined(std::initializer_list<Words> lists);

// At least two upper-case hexadecimal digits.
std::string value_word(Int value);

// Holds for the next register word only.
std::string instance_word(Int instance);

// A read takes the count as its next word; a write takes the value words that follow.
std::string read_word(Int type, Int offset);
std::string write_word(Int type, Int offset);

// Has every object send its status.
Words report_all_words();

// Writes `control` into byte 0 of the self-test object, switching it and its messages on, and starts all its tests.
Words self_test_words(SelfTestObjectType object, Int control = 0);

}  // namespace kesto
