#include "sequencer/inspection.h"

#include <fmt/format.h>

#include "base/pattern.h"
#include "base/text.h"
#include "python/md5.h"

namespace kesto {
namespace {

// A relative name is looked for beside the profile, and then in the current directory.
std::optional<Path> find_xcfg(const ProfileHandle& xml, std::string_view name) {
  const Path as_written = to_path(name);
  for (const Path& candidate : {xml.xml_path().value_or(Path()).parent_path() / as_written, as_written}) {
    if (is_file(candidate)) return candidate;
  }
  return std::nullopt;
}

// As it is shown: in upper case, with at least six digits. It stays text so that no length makes it unreadable, which
// would pass for a file without a checksum.
std::optional<std::string> checksum_in_file(std::string_view text) {
  static const Pattern checksum_line(R"(CHECKSUM(?:_DEVICE_\d+)?=0x0*([0-9A-Fa-f]+))");
  for (const std::string_view line : split(text, '\n')) {
    if (const auto match = checksum_line.match(line)) return fmt::format("{:0>6}", to_upper((*match)[1]));
  }
  return std::nullopt;
}

}  // namespace

Conclusion Inspection::config_load() const {
  if (chip_id_failed) return fail("Skip load, chip ID mismatch", "Skip config load: chip ID mismatch.");
  const std::string name = xml.get(setting::chip_profile_xcfg);
  if (name.empty()) return not_applicable();

  const auto path = find_xcfg(xml, name);
  if (!path || !mxt.load_xcfg(*path)) return fail("Cannot load " + name, "Cannot load " + name);
  mxt.backup();
  mxt.reset();
  // The screens and key arrays are those of the new configuration.
  mxt.prepare_fundamental_data();
  // The record would keep the charge time of the blank chip, at which a crack can read as sound.
  if (!read_chip_profile()) return fail("Cannot read chip after load", "Cannot read the chip after loading " + name);
  return pass("Loaded " + name, "Loaded " + name);
}

Conclusion Inspection::config_check() const {
  std::optional<std::string> expected;
  if (const std::string name = xml.get(setting::chip_profile_xcfg); !name.empty()) {
    const auto path = find_xcfg(xml, name);
    if (!path) return fail("xcfg not found", "xcfg not found: " + name);
    const Bytes content = read_file(*path);

    if (const std::string wanted = to_upper(trim(xml.get(setting::chip_profile_md5_xcfg))); !wanted.empty()) {
      const std::string digest = to_upper(python::md5_hex(content));
      if (digest != wanted) return fail("xcfg MD5 mismatch", fmt::format("xcfg MD5 {} != {}", digest, wanted));
    }
    expected = checksum_in_file(as_text(content));
  }

  const std::string reported = fmt::format("{:06X}", mxt.get_checksum());
  if (!expected) {
    return pass(fmt::format("Checksum 0x{} (xcfg no CHECKSUM field)", reported),
                fmt::format("Checksum 0x{}, xcfg has no CHECKSUM field to compare.", reported));
  }
  if (reported != *expected) {
    const std::string both = fmt::format("Chip:0x{} != xcfg:0x{}", reported, *expected);
    return fail(both, "Checksum mismatch. " + both);
  }
  const std::string match = fmt::format("Checksum 0x{} match.", reported);
  return pass(match, match);
}

}  // namespace kesto
