// The console's pieces, put together for one run.
#include "platform/console/console.h"

namespace kalmur {

Console::Console(const Profile& profile, Screen& screen, Display& display, ScreenFile& screen_file)
    : display_(display),
      text(screen, display_),
      saving(screen, screen_file),
      keys(profile, text, display_, saving),
      report(profile, text, display_, saving) {}

void Console::start_again() {
  text.start_again();
  keys.start_again();
}

}  // namespace kalmur
