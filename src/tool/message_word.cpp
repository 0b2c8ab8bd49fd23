#include "tool/words.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "base/pattern.h"
#include "records/message_line.h"

namespace kesto {
namespace {

double collection_time(const std::string& given, double timeout_s) {
  if (given.empty()) return std::max(timeout_s - 1, 0.5);
  if (const auto seconds = parse_real(given)) return *seconds;
  throw std::invalid_argument(fmt::format("the collection time {} is not a number", given));
}

}  // namespace

// "-mt6=1" collects the messages of T6 for a second; "-nt*" takes the first message that any object has waiting.
void do_messages(InprocTool& tool, const Command& command) {
  static const Pattern word(R"(-(m|n)t(\*|\d+)(?:=([\d.]+))?)");
  if (!tool.ensure_connected()) return;
  const auto match = word.match(command.lowered);
  if (!match) return;

  std::optional<BridgeHandle::ObjectTypes> senders;
  if ((*match)[2] != "*") {
    // A type too large for any object is sent by none: the report is then empty.
    const auto type = match->decimal(2);
    senders = BridgeHandle::ObjectTypes::of(type ? std::vector<Int>{*type} : std::vector<Int>{});
  }
  const bool first_only = (*match)[1] == "n";
  const double duration = collection_time((*match)[3], command.timeout_s);
  const std::vector<Bytes> messages = tool.bridge.collect_messages(first_only ? 0.0 : duration, senders);

  tool.emit(message_report_start);
  for (const Bytes& message : slice<Bytes>(messages, 0, first_only ? 1 : messages.size())) {
    tool.emit(format_message_line(tool.bridge.report_id_to_object(message.at(0)).type, message));
  }
  tool.emit(message_report_stop);
}

}  // namespace kesto
