// Keys and lines from a script; once it is used up every key is Enter and
// a line is no longer there.
#include "platform/display/scripted_display.h"

namespace kalmur {

std::optional<std::uint8_t> ScriptedDisplay::poll_key() {
  if (keys_.empty()) return key_enter;
  std::uint8_t key = static_cast<std::uint8_t>(keys_.front());
  keys_.pop_front();
  return key;
}

std::uint8_t ScriptedDisplay::wait_key(const Screen&) { return *ScriptedDisplay::poll_key(); }

std::optional<std::string> ScriptedDisplay::read_line(const Screen&,
                                                      const std::function<void(std::string_view)>& echo) {
  if (keys_.empty()) return std::nullopt;
  std::string line;
  while (!keys_.empty() && keys_.front() != '\n') {
    line += keys_.front();
    keys_.pop_front();
  }
  if (!keys_.empty()) keys_.pop_front();
  echo(line);
  return line;
}

}  // namespace kalmur
