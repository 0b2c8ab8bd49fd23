// One file of test profiles in memory, and the settings of the profile selected in it.
//
//   <any root>
//     <Panel_Probe Name="...">                 a profile; the first is the default one
//       <SENSOR_1Region Enable="True">         a section; of several with one tag only the first counts
//         <ScreenData Upper="27000" />         the n-th of these belongs to screen n
//
// A read never fails on the content: whatever is missing or unreadable gives the default. Only the two lists are
// stricter. Nothing is cached, so a read sees every edit, also one that the host made on the elements themselves.
#pragma once

#include "python/xml.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profile/section_records.h"
#include "profile/settings.h"
#include "profile/voltage_entry.h"

namespace kesto {

// One stroke of the fill-in drawing: "x_start", "y_start", "x_stop", "y_stop" and "width".
using DrawPattern = python::Dict<std::string, Int>;

class ProfileConfig {
 public:
  using Object = python::Object;

  ProfileConfig(const Object& path, const std::optional<std::string>& profile_name);

  // A path that names no file changes nothing. Neither `xml_path` nor `profile` is ever changed.
  void load(const std::optional<Path>& path);

  // Selects the first profile of that name, or else the first of all.
  void change_profile(const std::optional<std::string>& name);

  // Writes to `xml_path` when `path` is absent or empty, and only a document that loads again as the same tree. A
  // failure leaves the old file whole.
  bool save(const std::optional<Path>& path) const;

  // Item 0 is always on, and cannot be switched.
  bool get_test_enable(Int idx) const;
  bool set_test_enable(Int idx, bool enabled);

  std::optional<SectionRecord> dump_section(std::string_view section) const;
  bool apply_section(std::string_view section, const std::optional<AttributeEdits>& attrs,
                     const std::optional<ChildEdits>& children);

  template <class T>
  T get(const Setting<T>& row) const {
    return read(sec(row.section), row.attribute, row.reader).value_or(T(row.fallback));
  }

  template <class T>
  T get(const ScreenSetting<T>& row, Int index) const {
    return read(child(sec(row.section), row.index.tag, index), row.attribute, row.reader).value_or(T(row.fallback));
  }

  // For attributes that the caller names. `fallback` comes back as the same object, whatever its type.
  template <auto reader>
  Object section_value(std::string_view section, std::string_view attr, const Object& fallback) const {
    return read_or(sec(section), attr, reader, fallback);
  }

  template <auto reader>
  Object screen_value(std::string_view section, Int row, std::string_view attr, const Object& fallback) const {
    return read_or(screendata(section, row), attr, reader, fallback);
  }

  Object sensor_9region_data(Int screen, Int region, std::string_view attr, const Object& fallback) const;
  Object selfcap_data(Int screen, Int item, std::string_view attr, const Object& fallback) const;

  // Both throw std::invalid_argument for a malformed number.
  std::vector<VoltageEntry> hw_voltage_data() const;
  std::vector<DrawPattern> filldraw_patterns() const;

  Object xml_path;
  std::optional<python::XmlTree> tree;
  std::optional<python::XmlElement> root;
  std::optional<python::XmlElement> profile;

 private:
  // An element that may be missing. Whatever is looked for in a missing one is missing too.
  using Found = std::optional<python::XmlElement>;

  static Found child(const Found& parent, std::string_view tag, Int index);
  static std::vector<python::XmlElement> children(const Found& parent, std::string_view tag);

  template <class T>
  static std::optional<T> read(const Found& element, std::string_view attr, Reader<T> reader) {
    const auto text = element ? element->attribute(attr) : std::nullopt;
    return text ? reader(*text) : std::nullopt;
  }

  template <class T>
  static Object read_or(const Found& element, std::string_view attr, Reader<T> reader, const Object& fallback) {
    const std::optional<T> value = read(element, attr, reader);
    return value ? python::to_python(*value) : fallback;
  }

  Found sec(std::string_view section) const { return child(profile, section, 0); }
  Found screendata(std::string_view section, Int row) const { return child(sec(section), per_screen.tag, row); }

  // The section that holds the item's switch.
  Found switched_section(Int idx) const;
};

}  // namespace kesto
