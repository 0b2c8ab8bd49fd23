// The host's DeviceAgent, or any object of its shape, as the other modules reach it.
#pragma once

#include "python/call.h"

#include <string>
#include <string_view>

#include "python/list.h"

namespace kesto {

class AgentHandle : public python::Handle {
 public:
  using Handle::Handle;

  // The agent only appends to the message lines. Clearing gives it a new list, and leaves the old one to its holders.
  python::List<std::string> message() const { return get<python::List<std::string>, "message">(); }
  void clear_messages() const { set<"message">(python::List<std::string>()); }
  void read_messages(std::string_view word) const { call<void, "read_messages">(word); }
};

}  // namespace kesto
