// The system command of the run. There is no command interpreter to hand
// the command to: this stand-in understands "BREAK ON" and starts nothing.
#pragma once

#include <string_view>

namespace kalmur {

// "BREAK ON" turns on break checking (Ctrl-C sets the break request).
// Any other command is ignored, as its outcome never is looked at.
void run_command(std::string_view command);

}  // namespace kalmur
