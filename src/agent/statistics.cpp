#include "agent/device_agent.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kesto {
namespace {

template <class T>
struct Summary {
  T max;
  T min;
  T median;
  double mean;
  double sum;
  Int count;
};

template <class T>
Summary<T> summarise_sorted(const std::vector<T>& values) {
  if (values.empty()) throw std::out_of_range("there is no value to summarise");
  double sum = 0.0;
  for (const T& value : values) sum += to_double(value);
  return {values.back(), values.front(),    values[values.size() / 2], sum / static_cast<double>(values.size()),
          sum,           std::ssize(values)};
}

auto summarise(std::vector<Int> values) {
  std::ranges::sort(values);
  const Summary<Int> summary = summarise_sorted(values);
  return std::tuple(summary.max, summary.min, summary.median, summary.mean, summary.sum, summary.count);
}

}  // namespace

std::tuple<Number, Number, Number, double> calculate_statistic_list(const std::vector<Number>& data_list) {
  if (std::ranges::any_of(data_list, [](const Number& value) { return std::isnan(to_double(value)); })) {
    throw std::invalid_argument("a value is not a number");
  }
  std::vector<Number> values = data_list;
  std::ranges::stable_sort(values, [](const Number& a, const Number& b) { return compare(a, b) < 0; });
  const Summary<Number> summary = summarise_sorted(values);
  return {summary.max, summary.min, summary.median, summary.mean};
}

bool DeviceAgent::cal_statistic(NodeFrameType datatype, Int frame_num, Int screen,
                                const NodeFilter& ignore_node) const {
  const auto shared = python::Ref<StatisticData>::make();
  statistic.set(datatype, shared);

  Area area = screen == screen_all ? all_vars->active_area() : all_vars->screen(screen)->area();
  if (is_dual_x_enabled(datatype, screen)) area = area.without_last_x_line();
  if (area.empty()) return false;
  const Area inner{checked_add(area.x_origin, 1), checked_add(area.y_origin, 1), area.x_size - 2, area.y_size - 2};

  // A node that cannot be read counts as 0 among all nodes, and not at all among the inner ones.
  std::vector<Int> all_values;
  std::vector<Int> inner_values;
  for (Int frame = 0; frame < frame_num; ++frame) {
    area.for_each_node([&](Int x, Int y) {
      if (ignore_node && ignore_node(x, y, screen)) return;
      const NodeRead node = get_node_frame(datatype, x, y, frame, screen);
      all_values.push_back(node.value);
      if (node.ok && inner.contains(x, y)) inner_values.push_back(node.value);
    });
  }

  StatisticData& data = *shared;
  std::tie(data.Max, data.Min, data.Mean, data.Avg, data.Sum, data.Cnt) = summarise(std::move(all_values));
  if (!inner_values.empty()) {
    std::tie(data.Max_NoBorder, data.Min_NoBorder, data.Mean_NoBorder, data.Avg_NoBorder, data.Sum_NoBorder,
             data.Cnt_NoBorder) = summarise(std::move(inner_values));
  }
  if (screen != screen_all && datatype == NodeFrameType::Reference) {
    all_vars->screen(screen)->ScreenRefAverage = data.Avg;
  }
  if (screen != screen_all && datatype == NodeFrameType::Reference2) {
    all_vars->screen(screen)->ScreenRef2Average = data.Avg;
  }
  return true;
}

}  // namespace kesto
