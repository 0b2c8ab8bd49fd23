// The text in which self-capacitance data travels from the tool to the agent. One section has five lines:
//
//   Self-Cap Touch Deltas
//   Y0,Y1,Y2,Y3,Y4,Y5
//   10,-1,0,0,5,7
//   X0,X1,X2,X3,X4
//   1,2,3,4,5
//
// A header is recognised by its first five names, so an array of fewer lines is never read.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/number.h"

namespace kesto {

inline constexpr std::string_view selfcap_references_title = "Self-Cap Touch References";
inline constexpr std::string_view selfcap_deltas_title = "Self-Cap Touch Deltas";

struct SelfcapSection {
  std::vector<Int> y;
  std::vector<Int> x;

  bool empty() const { return y.empty() && x.empty(); }
};

struct SelfcapReport {
  SelfcapSection references;
  SelfcapSection deltas;
  SelfcapSection single_ended_references;
  SelfcapSection single_ended_deltas;

  bool empty() const {
    return references.empty() && deltas.empty() && single_ended_references.empty() && single_ended_deltas.empty();
  }
};

std::vector<std::string> format_selfcap_section(std::string_view title, const SelfcapSection& section);

// Never fails: other lines are passed over, and a later array replaces an earlier one of its kind.
SelfcapReport read_selfcap_report(std::span<const std::string> lines);

// The numbers of a value line, up to the first token that is none.
std::vector<Int> convert_digital_array(std::string_view line);

}  // namespace kesto
