#include "sequencer/inspection.h"

#include "base/cleanup.h"
#include "python/clock.h"
#include "records/object_types.h"
#include "tool/tool_lines.h"

namespace kesto {
namespace {

constexpr int capture_attempts = 5;
constexpr python::Seconds retry_pause{1.0};
constexpr Int write_timeout = 10;

constexpr Int t100_gain = 28;
constexpr Int t100_dx_gain = 29;
constexpr Int t100_p2p_mutual = 42;

// The words that put the controller into its measuring state, and the bytes that take it out again.
class MeasuringState {
 public:
  explicit MeasuringState(const AgentHandle& mxt) : mxt_(mxt) {}

  void add(const Words& more) { words_.insert(words_.end(), more.begin(), more.end()); }

  // The byte as it is now; nothing when it cannot be read.
  std::optional<Byte> save(Int type, Int offset, Int instance = 0) {
    const auto data = mxt_.get_object_data(type, offset, 1, instance);
    if (!data || data->empty()) return std::nullopt;
    saved_.push_back({type, offset, instance, *data});
    return data->front();
  }

  // At the wrong charge time a cracked line reads as sound, so writes that were not acknowledged are sent once more.
  void enter() const {
    mxt_.run(words_, write_timeout);
    if (!mxt_.find_keyword(tool_line::write_ok) || mxt_.find_keyword(tool_line::write_failed)) {
      mxt_.run(words_, write_timeout);
    }
  }

  void restore() const {
    for (const auto& [type, offset, instance, data] : saved_) mxt_.set_object_data(type, offset, data, instance);
  }

 private:
  struct Saved {
    Int type;
    Int offset;
    Int instance;
    Bytes data;
  };

  AgentHandle mxt_;
  Words words_;
  std::vector<Saved> saved_;
};

// Bit 0 of a control byte enables its function.
std::string switched_off(Byte control) { return value_word(control & 0xFE); }

void disable_object(MeasuringState& state, Int type) {
  if (const auto control = state.save(type, 0)) state.add({write_word(type, 0), switched_off(*control)});
}

// Without P2P mutual a screen needs other gains, which its record keeps from then on.
void disable_p2p_mutual(MeasuringState& state, const Inspection& test, Int screen) {
  const auto write = [&](Int offset, const std::string& value) {
    state.add({instance_word(screen), write_word(t100_touch_screen, offset), value});
  };
  if (const auto control = state.save(t100_touch_screen, t100_p2p_mutual, screen)) {
    write(t100_p2p_mutual, switched_off(*control));
  }
  state.save(t100_touch_screen, t100_gain, screen);
  state.save(t100_touch_screen, t100_dx_gain, screen);

  const auto record = test.av->screen(screen);
  record->screen_Touch_Gain = test.xml.get(setting::inspector_alt_gain, screen);
  record->screen_Touch_DXGain = test.xml.get(setting::inspector_alt_dxgain, screen);
  write(t100_gain, value_word(record->screen_Touch_Gain));
  write(t100_dx_gain, value_word(record->screen_Touch_DXGain));
}

MeasuringState measuring_state(const Inspection& test, Int charge_time, bool leave_screens_alone) {
  MeasuringState state(test.mxt);
  state.add({write_word(t8_acquisition, 0), value_word(charge_time & 0xFF)});
  if (test.xml.get(setting::inspector_disable_slim_sensor)) disable_object(state, t56_slim_sensor);
  if (test.xml.get(setting::inspector_disable_noise_suppress)) {
    state.add({write_word(t48_noise_suppression, 0), "0", write_word(t62_noise_suppression, 0), "0"});
    disable_object(state, t72_noise_suppression);
  }
  if (!leave_screens_alone) {
    for (const Int screen : test.screens_to_test(setting::inspector_disable_p2p_mutual)) {
      disable_p2p_mutual(state, test, screen);
    }
  }
  return state;
}

// Whether the frames of an earlier item were taken at this charge time.
bool holds_reference(const Inspection& test, Int custom_ct) {
  const auto store = test.mxt.sensor();
  if (custom_ct <= Inspection::own_charge_time) {
    return store->Touch_Ref.object().get() == test.full_charge_frames->get() && !store->Touch_Ref.empty();
  }
  return custom_ct == floor_half(test.av->QVR_ChargeTime) && !store->Touch_Ref2.empty();
}

}  // namespace

bool Inspection::get_reference(NodeFrameType datatype, const std::string& var_name, Int custom_ct, bool force_p2p,
                               Int screen) const {
  const Int charge_time = custom_ct <= own_charge_time ? av->QVR_ChargeTime : custom_ct;
  av->DescendantVars.set(var_name, charge_time);

  const bool one_set = xml.get(setting::inspector_use_one_set_ref);
  if (one_set && holds_reference(*this, custom_ct)) {
    // The frames may have been taken for another screen, and then this one has no average yet.
    if (screen != screen_all) mxt.cal_statistic(datatype, 1, screen);
    return true;
  }

  const MeasuringState state = measuring_state(*this, charge_time, one_set || force_p2p);
  const auto capture = [&] {
    for (int attempt = 0; attempt < capture_attempts; ++attempt) {
      if (attempt > 0) python::sleep(retry_pause);
      state.enter();
      if (!xml.get(setting::inspector_disable_calibrate)) mxt.calib();
      if (mxt.collect_sensor(datatype, 1, screen)) return true;
    }
    return false;
  };
  const bool captured = with_cleanup(capture, [&] { state.restore(); });
  if (captured && datatype == NodeFrameType::Reference && custom_ct <= own_charge_time) {
    *full_charge_frames = mxt.sensor()->Touch_Ref.object();
  }
  return captured;
}

std::optional<NodeFrameType> Inspection::prepare_ct_reference(Int screen, const ScreenSetting<ChargeTimeType>& type,
                                                              const ScreenSetting<Int>& custom) const {
  const ChargeTimeType wanted = xml.get(type, screen);
  const Int custom_ct = xml.get(custom, screen);
  const auto capture = [&](NodeFrameType kind, const std::string& var_name, Int charge_time) {
    return get_reference(kind, var_name, charge_time, /*force_p2p=*/false, screen) ? std::optional(kind) : std::nullopt;
  };

  if (wanted == ChargeTimeType::full) return capture(NodeFrameType::Reference, "QVR_ChargeTime", own_charge_time);
  // One set of references has room for only one second charge time.
  const bool half = wanted == ChargeTimeType::half || xml.get(setting::inspector_use_one_set_ref);
  return capture(NodeFrameType::Reference2, "QVR_ChargeTime_2", half ? floor_half(av->QVR_ChargeTime) : custom_ct);
}

}  // namespace kesto
