#include "tool/words.h"

#include <fmt/format.h>

#include "records/object_types.h"

namespace kesto {
namespace {

int enabled(ByteView object) { return (object[0] & 0x02) != 0 ? 1 : 0; }

std::string_view yes_or_no(ByteView object, std::size_t offset, Byte bit) {
  return offset < object.size() && (object[offset] & bit) != 0 ? "Yes" : "No";
}

std::string t100_line(Int instance, ByteView d) {
  return fmt::format(
      "T100 Inst={} Enabled={} Start_X={} Start_Y={} Size_X={} Size_Y={} Touch_Gain={} Touch_Thr={} XRange={} YRange={}"
      " INVERTX={} INVERTY={} SWITCHXY={} P2PMUTUALEN={} SLIDEREN=No ULTRAWIDEEN=No",
      instance, enabled(d), d[8], d[19], d[9], d[20], d[28], d[30], little_endian(d, 13, 2), little_endian(d, 24, 2),
      yes_or_no(d, 1, 0x02), yes_or_no(d, 1, 0x04), yes_or_no(d, 1, 0x01), yes_or_no(d, 42, 0x01));
}

std::string t15_line(Int instance, ByteView d) {
  return fmt::format("T15 Inst={} Enabled={} Key_X={} Key_Y={} Key_XSize={} Key_YSize={} Key_Gain={} Key_Thr={}",
                     instance, enabled(d), d[1], d[2], d[3], d[4], d[6], d[7]);
}

struct AreaObject {
  Int type;
  Int bytes_read;
  std::size_t bytes_needed;
  std::string (*line)(Int instance, ByteView data);
};

constexpr std::array<AreaObject, 2> area_objects{{
    {t100_touch_screen, 60, 31, t100_line},
    {t15_key_array, 11, 8, t15_line},
}};

std::optional<std::string> read_line(const BridgeHandle& bridge, const AreaObject& object, Int instance) {
  const auto data = bridge.read_object(object.type, 0, object.bytes_read, instance);
  if (!data || data->size() < object.bytes_needed) return std::nullopt;
  return object.line(instance, *data);
}

}  // namespace

void do_activearea(InprocTool& tool, const Command& /*command*/) {
  if (!tool.ensure_connected()) return;
  for (const AreaObject& object : area_objects) {
    const Int instances = tool.bridge.object_instances(object.type);
    for (Int instance = 0; instance < instances; ++instance) {
      auto line = read_line(tool.bridge, object, instance);
      // An area without a line counts as switched off, and would go untested.
      if (!line) line = read_line(tool.bridge, object, instance);
      if (line) tool.emit(*line);
    }
  }
}

}  // namespace kesto
