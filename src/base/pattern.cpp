#include "base/pattern.h"

#include <boost/regex.hpp>
#include <stdexcept>

namespace kesto {

class Pattern::Compiled {
 public:
  Compiled(std::string_view expression, Case letter_case)
      : regex_(expression.begin(), expression.end(),
               boost::regex::perl | boost::regex::no_mod_m | boost::regex::no_mod_s |
                   (letter_case == Case::ignored ? boost::regex::icase : 0)) {}

  std::optional<Match> find(std::string_view text, boost::match_flag_type flags) const {
    boost::cmatch groups;
    try {
      if (!boost::regex_search(text.data(), text.data() + text.size(), groups, regex_, flags)) return std::nullopt;
    } catch (const std::runtime_error&) {
      throw std::invalid_argument("the text is too long and repetitive to be searched");
    }
    std::vector<std::size_t> positions;
    for (const auto& group : groups) {
      positions.push_back(group.matched ? static_cast<std::size_t>(group.first - text.data()) : std::string_view::npos);
    }
    return Match({groups.begin(), groups.end()}, std::move(positions));
  }

 private:
  boost::regex regex_;
};

Pattern::Pattern(std::string_view expression, Case letter_case)
    : compiled_(std::make_shared<const Compiled>(expression, letter_case)) {}

std::optional<Match> Pattern::search(std::string_view text) const {
  return compiled_->find(text, boost::match_default);
}

std::optional<Match> Pattern::match(std::string_view text) const {
  return compiled_->find(text, boost::match_continuous);
}

}  // namespace kesto
