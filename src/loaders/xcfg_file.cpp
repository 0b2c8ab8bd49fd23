#include "loaders/xcfg_file.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <map>
#include <optional>
#include <utility>

#include "base/pattern.h"
#include "base/text.h"

namespace kesto {
namespace {

// Values by key, in the order in which the keys first came.
template <class Key, class Value>
class InOrderOfMention {
 public:
  void put(const Key& key, Value value) {
    const auto [place, is_new] = positions_.try_emplace(key, values_.size());
    if (is_new) values_.emplace_back();
    values_[place->second] = std::move(value);
  }

  std::vector<Value> take() && { return std::move(values_); }

 private:
  std::map<Key, std::size_t> positions_;
  std::vector<Value> values_;
};

std::optional<ConfigSection> parse_header(std::string_view line) {
  static const Pattern header(R"(\[[A-Z0-9_ ]*_T(\d+)\s+INSTANCE\s+(\d+)\])", Pattern::Case::ignored);
  const auto match = header.search(line);
  if (!match) return std::nullopt;
  // A number too large still starts a section, one that no chip has, lest its fields join the section before.
  return ConfigSection{
      .type = match->decimal(1).value_or(-1), .instance = match->decimal(2).value_or(-1), .fields = {}};
}

std::optional<ConfigField> parse_field(std::string_view line) {
  static const Pattern field(R"(\s*(\d+)\s+(\d+)\s+\S+=(-?\d+))");
  const auto match = field.match(line);
  if (!match) return std::nullopt;
  const auto offset = match->decimal(1);
  const auto size = match->decimal(2);
  const auto value = match->decimal(3);
  if (!offset || !size || !value) return std::nullopt;
  return ConfigField{*offset, *size, *value};
}

std::vector<ConfigField> without_repeats(const std::vector<ConfigField>& fields) {
  InOrderOfMention<Int, ConfigField> by_offset;
  for (const ConfigField& field : fields) by_offset.put(field.offset, field);
  return std::move(by_offset).take();
}

std::vector<ConfigSection> sections_as_written(std::string_view text) {
  std::vector<ConfigSection> sections;
  for (const std::string_view line : split_lines(text)) {
    if (const auto section = parse_header(line)) {
      sections.push_back(*section);
    } else if (const auto field = parse_field(line); field && !sections.empty()) {
      sections.back().fields.push_back(*field);
    }
  }
  return sections;
}

}  // namespace

std::vector<ConfigSection> parse_xcfg(std::string_view text) {
  InOrderOfMention<std::pair<Int, Int>, ConfigSection> by_instance;
  for (const auto& [type, instance, fields] : sections_as_written(text)) {
    by_instance.put({type, instance}, {type, instance, without_repeats(fields)});
  }
  std::vector<ConfigSection> sections = std::move(by_instance).take();
  std::erase_if(sections, [](const ConfigSection& section) { return section.fields.empty(); });
  return sections;
}

void pack(std::span<Byte> instance, const ConfigField& field) {
  if (field.size != 1 && field.size != 2 && field.size != 4) return;
  if (field.offset < 0 || field.offset > std::ssize(instance) - field.size) return;
  for (int i = 0; i < field.size; ++i) instance[field.offset + i] = byte_of(field.value, i);
}

std::string format_xcfg(const ChipVersion& chip, std::span<const InstanceContent> instances) {
  std::vector<std::string> lines{"[COMMENTS]",
                                 "Saved by: Vexlo",
                                 "",
                                 "[VERSION_INFO_HEADER]",
                                 fmt::format("FAMILY_ID={}", chip.family_id),
                                 fmt::format("VARIANT={}", chip.variant_id),
                                 fmt::format("VERSION={}", chip.version),
                                 fmt::format("BUILD={}", chip.build)};
  for (const auto& [type, instance, bytes] : instances) {
    lines.push_back(fmt::format("[OBJECT_T{} INSTANCE {}]", type, instance));
    for (std::size_t k = 0; k < bytes.size(); ++k) lines.push_back(fmt::format("{0} 1 BYTE[{0}]={1}", k, bytes[k]));
  }
  return fmt::to_string(fmt::join(lines, "\r\n"));
}

}  // namespace kesto
