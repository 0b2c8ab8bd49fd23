// The sensor items that hold raw values against limits. A value that equals its limit passes.
#include "sequencer/inspection.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace kesto {
namespace {

using enum NodeFrameType;

// A negative border widens the centre. At this one it covers any matrix, and a lower one would only take for ever.
constexpr Int lowest_border = -256;

// The lowest and highest of a set of values. Both limit checks and the failure texts work from
// this pair, so the values need to be walked only once for it.
struct Extremes {
  Int min;
  Int max;

  // For values from 20000 to 23500 this is 3500, and for a single value it is 0.
  Int spread() const { return checked_subtract(max, min); }
};

// There must be a value.
Extremes extremes_of(const std::vector<Int>& values) {
  // minmax is undefined on an empty range, which is why the callers in this namespace's items turn
  // empty readings away first.
  const auto [min, max] = std::ranges::minmax(values);
  return {min, max};
}

// Filled by position, so every caller must give upper, then lower, then range. The first two bound
// a single value and include the limits themselves, while range bounds the spread of a whole set.
struct Limits {
  Int upper;
  Int lower;
  Int range;

  bool hold(Int value) const { return value >= lower && value <= upper; }
  // Testing the two extremes is enough, since the other values lie between them. With limits
  // 25000, 20000 and 4000, a reading of 20000 to 24000 holds, but 20000 to 24001 fails by its
  // spread alone.
  bool hold(const Extremes& read) const { return hold(read.min) && hold(read.max) && read.spread() <= range; }
};

// Region 3 * i + j is the i-th of three bands along X and the j-th along Y, so region 4 is the centre.
std::vector<Area> nine_region_bounds(const Area& screen, Int border) {
  // Cuts one axis into origin and size pairs. Origin 0, size 20 and border 4 give (0, 4), (4, 12)
  // and (16, 4). A border of -2 gives the centre (-2, 24), and both outer bands get a size of -2.
  const auto bands = [border](Int origin, Int size) {
    const Int centre = checked_subtract(size, checked_multiply(2, border));
    const Int centre_origin = checked_add(origin, border);
    return std::array{std::pair(origin, border), std::pair(centre_origin, centre),
                      std::pair(checked_add(centre_origin, centre), border)};
  };
  // The order of insertion is the region number that the caller counts along, so X has to stay the
  // outer loop.
  std::vector<Area> regions;
  for (const auto& [x, x_size] : bands(screen.x_origin, screen.x_size)) {
    for (const auto& [y, y_size] : bands(screen.y_origin, screen.y_size)) regions.push_back({x, y, x_size, y_size});
  }
  return regions;
}

// What is wrong with the values of a region, if anything.
std::optional<std::string> judge_region(const std::vector<Int>& values, const Limits& limits) {
  // No finding here does not mean that something was read. The caller keeps track of that across
  // its regions.
  if (values.empty()) return std::nullopt;
  const auto stray = std::ranges::find_if_not(values, [&](Int value) { return limits.hold(value); });
  if (stray != values.end()) return fmt::format("value {} out of ({}~{})", *stray, limits.lower, limits.upper);
  // Reached only when each value is within its limits. With 20000~27000 and a range of 4000, the
  // values 21000 and 26000 get this far and end as "range 5000>4000".
  const Int spread = extremes_of(values).spread();
  if (spread > limits.range) return fmt::format("range {}>{}", spread, limits.range);
  return std::nullopt;
}

// own_charge_time makes get_reference use QVR_ChargeTime from the chip's variables, and the name
// given here is the one it records that time under.
bool get_full_reference(const Inspection& test, Int screen) {
  return test.get_reference(Reference, "QVR_ChargeTime_2", Inspection::own_charge_time, /*force_p2p=*/false, screen);
}

// In the order of their settings in the profile.
constexpr std::array selfcap_arrays{
    &NodeFrame::Selfcap_RefY,
    &NodeFrame::Selfcap_RefX,
    &NodeFrame::Selfcap_SingleEndRefY,
    &NodeFrame::Selfcap_SingleEndRefX,
    &NodeFrame::Selfcap_DeltaY,
    &NodeFrame::Selfcap_DeltaX,
    &NodeFrame::Selfcap_SingleEndDeltaY,
    &NodeFrame::Selfcap_SingleEndDeltaX,
};

}  // namespace

// Judges a screen as a whole, one screen after the other. The first failure ends the item, so the
// summary gathered on the way is used only when all of them pass.
Conclusion Inspection::signal_limit_ref() const {
  const std::vector<Int> screens = screens_to_test(setting::sensor_1region_is_screen);
  // Without this check an empty selection would skip the loop and end in a pass.
  if (screens.empty()) return fail("No screen selected.");

  std::string summary;
  for (const Int screen : screens) {
    if (!get_full_reference(*this, screen)) return no_reference(screen);
    const Limits limits{xml.get(setting::sensor_1region_upper, screen), xml.get(setting::sensor_1region_lower, screen),
                        xml.get(setting::sensor_1region_range, screen)};
    const Area area = measured_area(Reference, screen);
    const std::vector<Int> values = read_values(Reference, area, 0, screen);
    // read_values leaves out nodes that could not be read, so a 20 by 30 area must give 600
    // values. The test for empty is needed as well: an area of no nodes expects 0 values, and
    // extremes_of needs at least one.
    if (values.empty() || std::ssize(values) < checked_multiply(area.x_size, area.y_size)) return wrong_data(screen);

    const Extremes read = extremes_of(values);
    // Counted apart so that the remark tells in which direction the screen strays.
    const auto too_high = std::ranges::count_if(values, [&](Int value) { return value > limits.upper; });
    const auto too_low = std::ranges::count_if(values, [&](Int value) { return value < limits.lower; });
    if (too_high + too_low > 0) {
      return fail(
          fmt::format("Screen {} out of spec ({}~{})", screen, limits.lower, limits.upper),
          fmt::format("Screen[{}] read ({}~{}), fail hi={} lo={}", screen, read.min, read.max, too_high, too_low));
    }
    if (read.spread() > limits.range) {
      return fail(fmt::format("Screen {} range {} > {}", screen, read.spread(), limits.range));
    }
    summary += fmt::format("Screen[{}] max:{} min:{} range:{}. ", screen, read.max, read.min, read.spread());
  }
  return pass("sensor all meet specs. " + summary, summary);
}

// Gives each of the nine regions limits of its own, and stops at the first region with a finding.
Conclusion Inspection::signal_limit_ref_9region() const {
  for (const Int screen : screens_to_test(setting::sensor_9region_is_screen)) {
    if (!get_full_reference(*this, screen)) return no_reference(screen);
    const Int border = std::max(xml.get(setting::sensor_9region_border, screen), lowest_border);
    const Area area = measured_area(Reference, screen);
    // Two borders must leave at least one line between them on the shorter side: border 5 needs 11
    // lines, and 10 are refused.
    if (std::min(area.x_size, area.y_size) <= checked_multiply(2, border)) {
      return fail(fmt::format("Border too large screen {}", screen));
    }

    // With border 0 only the centre has any nodes, so an empty region alone is no failure. The
    // screen fails when none of its regions gave a value.
    bool any_read = false;
    // region runs in step with the order of nine_region_bounds and picks the limits. A continue
    // placed before its increment would shift the limits of the regions that follow.
    for (Int region = 0; const Area& bounds : nine_region_bounds(area, border)) {
      const Limits limits{xml.sensor_9region_data(screen, region, "Upper", 27000),
                          xml.sensor_9region_data(screen, region, "Lower", 20000),
                          xml.sensor_9region_data(screen, region, "Range", 4000)};
      const std::vector<Int> values = read_values(Reference, bounds, 0, screen);
      if (const auto finding = judge_region(values, limits)) {
        return fail(fmt::format("Screen {} region {} {}", screen, region, *finding));
      }
      any_read = any_read || !values.empty();
      ++region;
    }
    // A negative border lets an area without lines through the border check, and the widened
    // centre might then still read something. Hence the second condition.
    if (!any_read || area.empty()) return wrong_data(screen);
  }
  return pass();
}

// Only captures: no node is judged.
Conclusion Inspection::nodes_detect() const {
  if (!get_full_reference(*this, screen_all)) {
    return fail("Cannot get reference", "Cannot collect reference. Check connection.");
  }
  return pass();
}

// Collects deltas directly, without the measuring state that get_reference sets up and restores.
Conclusion Inspection::signal_limit_delta() const {
  for (const Int screen : screens_to_test(setting::delta_is_screen)) {
    // One step of the touch threshold is 8 steps of a delta. The profile gives a percentage of it.
    const Int threshold = checked_multiply(av->screen(screen)->screen_TCHTHR, 8);
    // Threshold setting 45 and 33 percent give 360 * 33 / 100 = 118.8. The division is done in
    // double, so the fraction counts: a delta of 118 passes and 119 fails.
    const double limit =
        static_cast<double>(checked_multiply(threshold, xml.get(setting::delta_limit, screen))) / 100.0;
    if (!mxt.collect_sensor(Delta, xml.get(setting::delta_frame_num, screen), screen)) {
      return fail(fmt::format("Cannot get delta screen {}", screen));
    }

    const Area area = measured_area(Delta, screen);
    // The loop follows the frames that are held after the capture, not the number that was asked
    // for.
    const Int frames = mxt.sensor()->Touch_Delta.size();
    bool any_read = false;
    for (Int frame = 0; frame < frames; ++frame) {
      for (const Int delta : read_values(Delta, area, frame, screen)) {
        // Converting before abs avoids the overflow that the lowest integer would cause. The
        // message keeps the sign of the delta.
        if (std::abs(static_cast<double>(delta)) > limit) {
          return fail(fmt::format("Screen {} delta {} > {:.1f}", screen, delta, limit));
        }
        any_read = true;
      }
    }
    if (!any_read) return wrong_data(screen);
  }
  return pass();
}

// One capture serves all the items, and each is then judged by its own row of the profile.
Conclusion Inspection::selfcap() const {
  if (!mxt.get_selfcap_ref_delta()) {
    return fail("Cannot get self-cap data", "Cannot collect self-cap data. Check connection.");
  }

  const NodeFrame store = *mxt.sensor();
  // item indexes both selfcap_arrays and the profile, so reordering the array would judge values
  // by the limits of another one.
  for (Int item = 0; item < std::ssize(selfcap_arrays); ++item) {
    if (!xml.selfcap_data(0, item, "DoCheck", false)) continue;
    const std::vector<Int> values = (store.*selfcap_arrays[item]).to_vector();
    if (values.empty()) continue;  // Not every chip reports every array.

    const Limits limits{xml.selfcap_data(0, item, "Upper", 25000), xml.selfcap_data(0, item, "Lower", 20000),
                        xml.selfcap_data(0, item, "Range", 4000)};
    if (const Extremes read = extremes_of(values); !limits.hold(read)) {
      return fail(fmt::format("Selfcap item {} (max{} min{})", item, read.max, read.min));
    }
  }
  return pass();
}

// Here the key index stands where the other items pass a screen, both for the capture and for the
// reading.
Conclusion Inspection::key_array() const {
  for (Int key = 0; key < av->CountKeyArray; ++key) {
    if (!xml.get(setting::keyarray_is_key, key)) continue;
    const KeyArrayVariables keys = *av->key_array(key);
    // The capture and the reading must use the same kind, and the shift of the X origin below
    // depends on the same flag.
    const NodeFrameType kind = keys.GKeyEnable ? GKeyRef : KeyRef;
    if (!mxt.collect_sensor(kind, 1, key)) return fail(fmt::format("Cannot read key {}", key));

    const Limits limits{xml.get(setting::keyarray_upper, key), xml.get(setting::keyarray_lower, key),
                        xml.get(setting::keyarray_range, key)};
    // With QVR_ChipX at 30, an X origin of 30 becomes 0 when GKeyEnable is set, and stays 30
    // otherwise.
    Area area = keys.area();
    // In frames of their own, the X lines count from the end of the matrix.
    if (keys.GKeyEnable) area.x_origin = checked_subtract(area.x_origin, av->QVR_ChipX);
    const std::vector<Int> values = read_values(kind, area, 0, key);
    // An array that gives no values gets no verdict, and extremes_of could not take it.
    if (values.empty()) continue;

    if (const Extremes read = extremes_of(values); !limits.hold(read)) {
      return fail(fmt::format("Key {} out of spec (max{} min{})", key, read.max, read.min));
    }
  }
  return pass();
}

}  // namespace kesto
