#include "remote/reply.h"

#include <vector>

namespace kesto {
namespace {

std::optional<Reply> reply_from(const python::Object& result) {
  if (result.is_none()) return std::nullopt;
  if (!python::is_tuple(result)) return Reply{python::ascii_str(result), true};

  const auto items = python::from_python<std::vector<python::Object>>(result);
  if (items.size() < 2) throw python::Error(PyExc_ValueError, "a tuple result needs a text and a status");
  const bool is_ok = python::from_python<bool>(items[1]);
  return Reply{python::ascii_str(items[0]), is_ok};
}

Reply error_reply(const python::Error& error) {
  const std::string message = python::try_except(
      PyExc_Exception, [&] { return python::ascii_str(error.value()); },
      [](const python::Error&) { return std::string(); });
  return {"Handler error: " + message, false};
}

}  // namespace

std::optional<Reply> reply_to(const std::string& line, const CommandHandler& handler) {
  return python::try_except(
      PyExc_Exception, [&] { return reply_from(handler ? handler(line) : python::to_python(line)); }, error_reply);
}

}  // namespace kesto
