#include "agent/device_agent.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "agent/layout_lines.h"
#include "records/object_types.h"
#include "tool/tool_lines.h"

namespace kesto {
namespace {

constexpr int layout_reads = 3;

// The smallest rectangle that covers every area added to it.
class Bounds {
 public:
  void add(const Area& area) {
    x_low_ = std::min(x_low_, area.x_origin);
    y_low_ = std::min(y_low_, area.y_origin);
    x_high_ = std::max(x_high_, area.x_end());
    y_high_ = std::max(y_high_, area.y_end());
  }

  Area area() const {
    const Int x = x_low_ == AllVariables::no_origin ? 0 : x_low_;
    const Int y = y_low_ == AllVariables::no_origin ? 0 : y_low_;
    return {x, y, x_high_ - x, y_high_ - y};
  }

 private:
  Int x_low_ = AllVariables::no_origin;
  Int y_low_ = AllVariables::no_origin;
  Int x_high_ = 0;
  Int y_high_ = 0;
};

template <class Record>
python::List<python::Ref<Record>> blank_records(Int count) {
  python::List<python::Ref<Record>> records;
  for (Int i = 0; i < count; ++i) records.append(python::Ref<Record>::make());
  return records;
}

// A count keeps its value when the table does not name its object.
void take_object_table(const ObjectTableSummary& table, AllVariables& av) {
  if (table.noise) (table.noise->type == t72_noise_suppression ? av.Count_T72 : av.Count_T62) = table.noise->instances;
  if (table.screen) {
    av.Count_Screen = table.screen->instances;
    av.TouchScreenType = TouchScreenObjectType{table.screen->type};
  }
  if (table.keys) av.CountKeyArray = table.keys->instances;

  if (av.Count_Screen > 0) av.ScreenList = blank_records<ScreenVariables>(av.Count_Screen);
  if (av.CountKeyArray > 0) av.KeyArrayList = blank_records<KeyArrayVariables>(av.CountKeyArray);
  if (av.Count_Screen > 0 || av.CountKeyArray > 0) av.bGotUpdatedControllerInfo = true;

  using enum SelfTestObjectType;
  av.SelfTestObjControl = table.self_test_is_t25 ? ObjectT25 : ObjectT10;
  av.SelfTestObjPINFault = table.self_test_is_t25 ? ObjectT25 : ObjectT11;
  av.SelfTestObjSIGLIM = table.self_test_is_t25 ? ObjectT25 : ObjectT12;
  av.bSupportIgnoreNodes = table.can_ignore_nodes;
}

// Fills in the records of the enabled screens and key arrays, and returns the area that they cover.
Area take_active_area(const std::vector<std::string>& lines, const ObjectTableSummary& table, AllVariables& av) {
  Bounds bounds;
  for (const std::string& line : lines) {
    const auto screen = read_screen_line(line, av.TouchScreenType, table.screen.value_or(ObjectSummary()));
    if (screen && screen->instance < av.Count_Screen) {
      av.ScreenList.set(screen->instance, python::Ref<ScreenVariables>::copy_of(screen->record));
      bounds.add(screen->record.area());
    }
    auto keys = read_key_array_line(line, table.keys.value_or(ObjectSummary()));
    if (keys && keys->instance < av.CountKeyArray) {
      const Area area = keys->record.area();
      keys->record.GKeyEnable = av.bGKeySupported && (area.x_origin >= av.QVR_ChipX || area.y_origin >= av.QVR_ChipY);
      av.KeyArrayList.set(keys->instance, python::Ref<KeyArrayVariables>::copy_of(keys->record));
      bounds.add(area);
    }
  }
  return bounds.area();
}

}  // namespace

bool DeviceAgent::prepare_fundamental_data() {
  const python::Ref<AllVariables> av = all_vars;

  // A screen or key array that was not reported counts as switched off and goes untested, so a word gets two tries.
  const auto try_word = [&](const char* word) {
    return do_command({word}, usual_timeout) && !find_keyword(tool_line::no_device);
  };
  const auto ask = [&](const char* word) {
    const bool answered = try_word(word);
    return answered || try_word(word);
  };

  // Without the table, the counts are those of the panel before this one and the self-test objects a guess.
  const bool table_read = ask("-ot");
  const ObjectTableSummary table = read_object_table(msg.to_vector());
  take_object_table(table, *av);

  // One changed byte on the bus would move a screen or a key array, and a defect out of sight with it: the layout
  // counts once two reads in a row agree, and the third read when they do not.
  std::optional<std::vector<std::string>> layout;
  for (int read = 0; read < layout_reads; ++read) {
    const bool answered = ask("-activearea");
    std::vector<std::string> lines = msg.to_vector();
    if (answered && lines == layout) break;
    layout = std::move(lines);
  }
  const Area area = take_active_area(*layout, table, *av);
  av->QVR_AA_X_Org = area.x_origin;
  av->QVR_AA_Y_Org = area.y_origin;
  av->QVR_AA_X_Size = area.x_size;
  av->QVR_AA_Y_Size = area.y_size;
  // Only a layout read whole starts new frames; a failure leaves the frames of the last capture as they were.
  if (!table_read || area.empty()) return false;

  sensor = python::Ref<NodeFrame>::make();
  return true;
}

}  // namespace kesto
