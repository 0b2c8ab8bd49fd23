/*
 * Runs the agent's commands through a tool that is created on first use. build_args completes the
 * words, do_command executes them and leaves the output lines in msg, and find_keyword searches
 * those lines. Python exceptions are logged and turned into a false or empty result, so callers
 * learn of a failure from that or from missing output.
 */
#include "agent/device_agent.h"

#include <algorithm>

#include "agent/error_log.h"
#include "base/text.h"
#include "python/unicode.h"

namespace kesto {

DeviceAgent::DeviceAgent(const python::Object& executable, const python::Object& directory)
    : exe_path(executable), work_dir(directory) {
  make_directories(python::from_python<Path>(directory));
}

ToolHandle DeviceAgent::get_engine() {
  if (engine) return *engine;
  // The member is set only after creation has succeeded, so a failed attempt is repeated at the
  // next call.
  const ToolHandle created = ToolHandle::create(all_vars, work_dir);
  engine = created;
  return created;
}

// With no port and no options set, the base words {"-lp"} become -lp -KOLV.
Words DeviceAgent::build_args(const Words& base_args) const {
  const std::string port = all_vars->usb_port();
  Words words = port.empty() ? Words() : Words{"-port", port};
  words.insert(words.end(), base_args.begin(), base_args.end());
  words.emplace_back("-KOLV");
  if (all_vars->QVR_isAddrSwap) words.insert(words.end(), {"-AddrSwap", "-KOLV"});
  if (i2c_blacklist && !i2c_blacklist->empty()) {
    words.emplace_back("-i2cblack");
    for (const Int address : *i2c_blacklist) words.push_back(value_word(address));
  }
  return words;
}

bool DeviceAgent::do_command(const Words& base_args, double timeout) {
  const Words words = build_args(base_args);
  // Emptied first, so that after a failed command find_keyword cannot match the previous one's
  // lines.
  msg = {};
  const auto execute = [&] {
    // The tool gets whole seconds with a margin: 20 becomes 22, and 2.5 becomes 4.
    msg = get_engine().execute(words, checked_add(truncate(timeout + 1), 1));
    return true;
  };
  // KeyboardInterrupt and SystemExit do not derive from Exception, so they still pass through.
  return python::try_except(PyExc_Exception, execute, [&](const python::Error& error) {
    log_error("_do_command " + python::repr(python::to_python(words)), error);
    return false;
  });
}

bool DeviceAgent::run(const Words& base_args, double timeout, bool with_messages) {
  do_command(base_args, timeout);
  if (with_messages) parse_message();
  return true;
}

bool DeviceAgent::find_keyword(std::string_view keyword) const {
  const std::string wanted = python::lower(keyword);
  return std::ranges::any_of(
      msg, [&](const std::string& line) { return !line.empty() && contains(python::lower(line), wanted); });
}

bool DeviceAgent::run_and_find(const Words& base_args, double timeout, std::string_view keyword) {
  run(base_args, timeout);
  return find_keyword(keyword);
}

std::vector<std::string> DeviceAgent::list_device() {
  run({"-lp"}, usual_timeout);
  return msg.to_vector();
}

std::optional<Int> DeviceAgent::read_live_slave_address() {
  const auto read = [&]() -> std::optional<Int> {
    const ToolHandle tool = get_engine();
    if (!tool.ensure_connected()) return std::nullopt;
    return tool.bridge().selected_addr();
  };
  return python::try_except(PyExc_Exception, read, [](const python::Error& error) {
    log_error("read_live_slave_address", error);
    return std::nullopt;
  });
}

}  // namespace kesto
