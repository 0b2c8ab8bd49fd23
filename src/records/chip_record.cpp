#include "records/chip_record.h"

#include <fmt/format.h>

#include <stdexcept>

#include "base/text.h"

namespace kesto {
namespace {

template <class Record>
Record layout_record(const python::List<Record>& list, std::string_view list_name, Int index) {
  if (!list.has_index(index)) {
    throw std::out_of_range(fmt::format("{} has no index {}: it holds {} records; prepare_fundamental_data fills it",
                                        list_name, index, list.size()));
  }
  return list.at(index);
}

}  // namespace

void AllVariables::set_device_index(Int idx) {
  QVR_DeviceIndex = idx;
  QVR_ExtAppResult = fmt::format("ExtApp_Result_{:02X}.txt", idx);
}

bool AllVariables::has_real_controller_information() const { return QVR_FamilyID > 0 && bGotUpdatedControllerInfo; }

bool AllVariables::is_bridge_board() const {
  const std::string device = open_device();
  return contains(device, "(QRG-I/F)") || contains(device, "(5055)");
}

python::Ref<ScreenVariables> AllVariables::screen(Int index) const {
  return layout_record(ScreenList, "ScreenList", index);
}

python::Ref<KeyArrayVariables> AllVariables::key_array(Int index) const {
  return layout_record(KeyArrayList, "KeyArrayList", index);
}

}  // namespace kesto
