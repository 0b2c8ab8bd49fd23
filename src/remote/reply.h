// What the server says to a client, and how a handler's result becomes that.
#pragma once

#include "python/call.h"

#include <optional>
#include <string>

namespace kesto {

using CommandHandler = python::Callback<python::Object(std::string)>;

struct Reply {
  std::string text;  // ASCII.
  bool is_ok;

  // The text and the status line, as they go over the wire.
  std::string frame() const { return text + (is_ok ? "\n@OK\n" : "\n@NOK\n"); }
};

// The reply to one line; nothing when the handler returns None, and the line itself when there is no handler. An
// ordinary error of the handler's, or a result that cannot be read, is a reply too.
std::optional<Reply> reply_to(const std::string& line, const CommandHandler& handler);

}  // namespace kesto
