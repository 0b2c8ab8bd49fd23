// A section as the nested dictionaries in which the host edits it.
//
//   a section        {"attrs": {name: text, ...}, "children": [element, ...]}
//   an element       {"tag": text, "attrs": ..., "children": ...}
//
// Nesting deeper than 1000 levels is a RecursionError in both directions.
#pragma once

#include "python/dict.h"

#include <optional>
#include <string>
#include <vector>

#include "python/xml.h"

namespace kesto {

using SectionRecord = python::Dict<std::string, python::Object>;
using ElementRecord = SectionRecord;

// What the host hands back. Each entry is checked only when its turn comes.
using AttributeEdits = python::Dict<python::Object, python::Object>;
using ChildEdits = std::vector<python::Object>;

// A copy, which shares nothing with the document.
SectionRecord section_record(const python::XmlElement& section);

// Sets attributes to the str() of their values, and does nothing else: entries of `children` go to the child elements
// by position, and those beyond the last child are ignored. A faulty entry raises, and what was set before stays set.
// An attribute that a saved file could not hold is a ValueError.
void edit_section(const python::XmlElement& section, const std::optional<AttributeEdits>& attrs,
                  const std::optional<ChildEdits>& children);

}  // namespace kesto
