// What a test item concludes, and the one shape that its texts have.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "base/number.h"

namespace kesto {

enum class TestResult : Int { FAIL = 0, PASS = 1, NA = 2, ABORT = 3, ERROR = 4, UNDEF = 255 };

inline constexpr std::array<std::pair<TestResult, std::string_view>, 6> result_names{{
    {TestResult::FAIL, "FAIL"},
    {TestResult::PASS, "PASS"},
    {TestResult::NA, "NA"},
    {TestResult::ABORT, "ABORT"},
    {TestResult::ERROR, "ERROR"},
    {TestResult::UNDEF, "UNDEF"},
}};

struct FunctionResult {
  TestResult result = TestResult::NA;
  std::string message;  // One line.
  std::string remark;   // The verdict on a line of its own, then indented details.

  void clean() { *this = {}; }
};

// What an item returns; the run driver puts it on record.
using Conclusion = FunctionResult;

Conclusion pass();                          // "Pass"
Conclusion pass(std::string_view finding);  // "Pass. <finding>"
Conclusion pass(std::string_view finding, std::string_view detail);
Conclusion fail(std::string_view reason);  // "Fail. <reason>"
Conclusion fail(std::string_view reason, std::string_view detail);
Conclusion not_applicable();

// Adds an indented line to the remark.
Conclusion with_detail(Conclusion conclusion, std::string_view detail);

}  // namespace kesto
