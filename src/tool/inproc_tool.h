// Runs lists of command words against one controller and answers with lines of text.
//
// The tool owns the connection: the first word that needs the controller opens it, every later one checks it, and it
// is kept from call to call. The tool catches nothing: an error in a word ends the call.
#pragma once

#include "link/bridge_handle.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "python/list.h"
#include "records/chip_record.h"

namespace kesto {

class InprocTool {
 public:
  InprocTool(const python::Ref<AllVariables>& all_vars, const python::Object& directory)
      : av(all_vars), work_dir(directory) {}

  // Runs the words from left to right, skipping unknown ones, and returns a new `out`. The time-out is only the
  // default collection time of the message words. An item that is not a text ends the call with a TypeError where it
  // stands, as a word or as one that a word takes; `out` then holds the lines of the words before it.
  python::List<std::string> execute(const python::Object& argv, double timeout);

  // Whether the controller answers, after opening the connection anew if it did not.
  bool ensure_connected() const;
  bool reconnect() const;

  void emit(std::string_view line) const { out.append(std::string(line)); }

  python::Ref<AllVariables> av;
  python::Object work_dir;  // For the host: capture files are named by their words.
  BridgeHandle bridge = BridgeHandle::create();
  python::List<std::string> out;
  Int inst = 0;  // The object instance of the next register word, and of that one only.
  std::optional<Int> pid_to_write;
};

}  // namespace kesto
