// The stand-in for the system's command interpreter. It starts no program:
// running whatever an environment variable names would hand the run to
// anything placed there.
#include "platform/system/command.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/system/break_request.h"

namespace kalmur {

void run_command(std::string_view command) {
  std::string upper(command);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  if (upper == "BREAK ON") install_break_handler();
}

}  // namespace kalmur
