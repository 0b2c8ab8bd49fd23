// The items that test the panel at work: the three drawing tests, which the host carries out, and the noise level.
#include "sequencer/inspection.h"

#include <fmt/format.h>

#include <algorithm>

#include "records/message_line.h"
#include "records/object_types.h"
#include "tool/tool_lines.h"

namespace kesto {
namespace {

constexpr Int drawing_screen = 0;

Conclusion draw_test(const DrawTestCallback& draw, const std::string& mode, Int timeout,
                     const python::Object& patterns = {}) {
  if (!draw) return not_applicable();
  const auto [passed, said] = draw(mode, patterns, timeout, drawing_screen);
  const std::string text = python::from_python<bool>(said) ? python::from_python<std::string>(said) : "";
  return passed ? with_detail(pass(), text) : fail(text, text);
}

// Where the messages of each noise object carry the level, counting the report id.
struct NoiseField {
  Int type;
  std::size_t position;
};

constexpr std::array<NoiseField, 2> noise_fields{{{t72_noise_suppression, 4}, {t62_noise_suppression, 6}}};

Int peak_noise(const std::vector<std::string>& lines) {
  Int peak = 0;
  for (const std::string& line : lines) {
    for (const auto& [type, position] : noise_fields) {
      if (!is_message_of(type, line)) continue;
      if (const Bytes message = message_bytes(line); position < message.size()) {
        peak = std::max<Int>(peak, message[position]);
      }
    }
  }
  return peak;
}

}  // namespace

Conclusion Inspection::freerun() const {
  if (!xml.get(setting::freerun_is_screen, drawing_screen)) return not_applicable();
  return draw_test(draw_test_callback, "freerun", xml.get(setting::freerun_timeout, drawing_screen));
}

Conclusion Inspection::filldraw() const {
  if (!xml.get(setting::filldraw_is_screen, drawing_screen)) return not_applicable();
  const Int timeout = xml.get(setting::filldraw_timeout, drawing_screen);
  return draw_test(draw_test_callback, "drawing", timeout, xml.filldraw_patterns());
}

Conclusion Inspection::false_trigger() const {
  if (!xml.get(setting::falsetrigger_is_screen, drawing_screen)) return not_applicable();
  return draw_test(draw_test_callback, "falsetrigger", xml.get(setting::falsetrigger_timeout, drawing_screen));
}

Conclusion Inspection::noise_level() const {
  mxt.clear_messages();
  const Int duration = xml.get(setting::noise_timeout);
  const Words listen{write_word(t72_noise_suppression, 0), "FF", fmt::format("-mt*={}", duration)};
  const Int timeout = checked_add(duration, 5);
  mxt.run_with_messages(listen, timeout);
  // Without that write the controller reports no noise, however much there is.
  if (mxt.find_keyword(tool_line::write_failed)) mxt.run_with_messages(listen, timeout);
  // A panel that is gone is as silent as a perfect one.
  if (!mxt.find_keyword(message_report_start) || !mxt.read_live_slave_address()) return fail("Chip not responding");

  const Int peak = peak_noise(mxt.message().to_vector());
  const Int limit = xml.get(setting::noise_level);
  if (peak > limit) return fail(fmt::format("peak {} > {}", peak, limit));
  return pass(fmt::format("peak {}", peak), fmt::format("Peak noise {} <= {}", peak, limit));
}

}  // namespace kesto
