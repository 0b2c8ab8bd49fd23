/*
 * Builds the conclusions that the test items return: a message of one line, and a remark that
 * opens with the verdict. The overloads with a detail extend the plain ones through with_detail.
 */
#include "sequencer/results.h"

#include <fmt/format.h>

namespace kesto {

Conclusion pass() { return {TestResult::PASS, "Pass", "PASS\n"}; }

Conclusion pass(std::string_view finding) { return {TestResult::PASS, fmt::format("Pass. {}", finding), "PASS\n"}; }

Conclusion pass(std::string_view finding, std::string_view detail) { return with_detail(pass(finding), detail); }

Conclusion fail(std::string_view reason) { return {TestResult::FAIL, fmt::format("Fail. {}", reason), "FAIL\n"}; }

Conclusion fail(std::string_view reason, std::string_view detail) { return with_detail(fail(reason), detail); }

Conclusion not_applicable() { return {TestResult::NA, "", "NA\n"}; }

// Works on its own copy and appends, so repeated calls keep their order.
Conclusion with_detail(Conclusion conclusion, std::string_view detail) {
  conclusion.remark += fmt::format("    {}\n", detail);
  return conclusion;
}

}  // namespace kesto
