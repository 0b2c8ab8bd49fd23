/*
 * Publishes the XML test profiles to Python as the module profile_config. Its getters come from
 * two sources: the general ones are listed by hand and take the section and attribute as
 * arguments, while the named ones are made at import, one for each row that for_each_setting
 * visits. The type of the row selects one of the two publish_getter overloads, so a new row in
 * those tables gets its Python method without a change here.
 */
#include "profile/profile_config.h"

#include <fmt/format.h>

#include "profile/test_sections.h"
#include "python/publish.h"

using namespace kesto;
using python::Default;

namespace {

// Publishes a setting that has one value for its whole section. Rows of type ScreenSetting go to
// the overload below, whose getter needs an index as well.
template <class T>
void publish_getter(python::Class<ProfileConfig>& config, const Setting<T>& row) {
  // Holds a reference to the row and is called long after this function has returned. The row must
  // therefore live as long as the module does, as one in a static table does; a temporary row
  // would leave the reference dangling.
  const auto getter = [&row](const ProfileConfig& self) { return self.get(row); };
  // The default is shown the way Python writes it, so a text gets quotes and a false reads False.
  // A row with attribute Limit, section Short and default 5 gives "Limit of section Short; 5 by
  // default."
  const std::string doc = fmt::format("{} of section {}; {} by default.", row.attribute, row.section,
                                      python::repr(python::to_python(row.fallback)));
  // The text belongs to this function, so the pointer is valid only until it returns.
  config.method(row.name, getter, doc.c_str());
}

// Publishes a setting that has one value for each index. The row also supplies the noun for the
// docstring and the Python name of the index argument, so that keyword can differ from one getter
// to another. The lifetime rule for the row is the same as above.
template <class T>
void publish_getter(python::Class<ProfileConfig>& config, const ScreenSetting<T>& row) {
  const auto getter = [&row](const ProfileConfig& self, Int index) { return self.get(row, index); };
  const std::string doc = fmt::format("{} of one {} of section {}; {} by default.", row.attribute, row.index.tag,
                                      row.section, python::repr(python::to_python(row.fallback)));
  config.method(row.name, getter, doc.c_str(), row.index.parameter);
}

}  // namespace

PYBIND11_MODULE(profile_config, handle) {
  python::Module m(handle, "The XML file of test profiles, and the settings of the one selected.");

  m.constant("CT_FULL", ChargeTimeType::full);
  m.constant("CT_HALF", ChargeTimeType::half);
  m.constant("CT_CUSTOM", ChargeTimeType::custom);

  // The const covers the handle and not the Python dictionary behind it, which the loop can still
  // fill.
  const python::Dict<Int, std::string_view> sections;
  // The keys are positions in test_sections, counted from 0. Moving or inserting a section there
  // changes the numbers that scripts look up.
  for (Int idx = 0; const std::string_view section : test_sections) sections.set(idx++, section);
  m.constant("TEST_SECTION", sections);

  python::Class<ProfileConfig> config(m, "ProfileConfig",
                                      "One profile file. A setting that is missing or unreadable gives its default.");
  // The sec_ methods share one member template and the sd_ methods another; the template argument
  // is the conversion applied to the attribute's text, and each default has the type of that
  // conversion. barcode_field is the same instantiation as sec_str, with its first argument called
  // name. The last two methods differ from the getters in their failures: a malformed number
  // raises an error there instead of giving a default.
  config.init<python::Object, std::optional<std::string>>("xml_path", Default{"profile_name", std::nullopt})
      .field(KESTO_FIELD(ProfileConfig, xml_path))
      .field(KESTO_FIELD(ProfileConfig, tree))
      .field(KESTO_FIELD(ProfileConfig, root))
      .field(KESTO_FIELD(ProfileConfig, profile))
      .method("load", &ProfileConfig::load,
              "Reads the file, if there is one. xml_path and the selection stay: call change_profile next.", "xml_path")
      .method("change_profile", &ProfileConfig::change_profile,
              "Selects the profile of that name; the first of the file when there is none.",
              Default{"name", std::nullopt})
      .method("save", &ProfileConfig::save,
              "Replaces the file at path, or at xml_path, by the document in UTF-8, without its comments.",
              Default{"path", std::nullopt})
      .method("get_test_enable", &ProfileConfig::get_test_enable, "Whether a test item is on; item 0 always is.", "idx")
      .method("set_test_enable", &ProfileConfig::set_test_enable,
              "Switches a test item; false for item 0 and when its section is missing.", "idx", "enabled")
      .method("dump_section", &ProfileConfig::dump_section,
              "A copy of the section as nested dictionaries of attrs and children, or None.", "section")
      .method("apply_section", &ProfileConfig::apply_section,
              "Sets attributes of the section and, by position, of its children; false when it is missing.", "section",
              Default{"attrs", std::nullopt}, Default{"children", std::nullopt})
      .method("sec_bool", &ProfileConfig::section_value<to_bool>, "An attribute of a section as a truth value.",
              "section", "attr", Default{"default", false})
      .method("sec_int", &ProfileConfig::section_value<parse_decimal>,
              "An attribute of a section as a decimal integer.", "section", "attr", Default{"default", 0})
      .method("sec_hex", &ProfileConfig::section_value<parse_hex>,
              "An attribute of a section as a hexadecimal integer.", "section", "attr", Default{"default", 0})
      .method("sec_str", &ProfileConfig::section_value<verbatim>, "An attribute of a section as it is written.",
              "section", "attr", Default{"default", ""})
      .method("sd_bool", &ProfileConfig::screen_value<to_bool>, "An attribute of a screen as a truth value.", "section",
              "row", "attr", Default{"default", false})
      .method("sd_int", &ProfileConfig::screen_value<parse_decimal>, "An attribute of a screen as a decimal integer.",
              "section", "row", "attr", Default{"default", 0})
      .method("sd_double", &ProfileConfig::screen_value<parse_real>, "An attribute of a screen as a float.", "section",
              "row", "attr", Default{"default", 0.0})
      .method("sd_str", &ProfileConfig::screen_value<verbatim>, "An attribute of a screen as it is written.", "section",
              "row", "attr", Default{"default", ""})
      .method("barcode_field", &ProfileConfig::section_value<verbatim>, "Any attribute of any section, as text.",
              "name", "attr", Default{"default", ""})
      .method("sensor_9region_data", &ProfileConfig::sensor_9region_data, "An integer of one region of a screen.",
              "screen", "region", "attr", Default{"default", 0})
      .method("selfcap_data", &ProfileConfig::selfcap_data,
              "An integer of one self-capacitance item of a screen; DoCheck is a truth value.", "screen", "item",
              "attr", Default{"default", 0})
      .method("hw_voltage_data", &ProfileConfig::hw_voltage_data,
              "The channels to measure, as dictionaries; a malformed number is a ValueError.")
      .method("filldraw_patterns", &ProfileConfig::filldraw_patterns,
              "The strokes to draw, as dictionaries; a malformed number is a ValueError.");

  // The lambda is generic because the rows differ in type. It must take them by reference: a copy
  // would die at the end of each call, while the getter made from it goes on referring to it.
  for_each_setting([&](const auto& row) { publish_getter(config, row); });
}
