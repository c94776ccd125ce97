// The window display, for a desktop session: the screen shown in a window,
// keys from the window.
#pragma once

#include <memory>

#include "platform/display.h"
#include "platform/profile.h"

namespace kalmur {

// A display in a new window; nullptr when the program was built without
// one or no window can be opened (the run then goes on headless).
std::unique_ptr<Display> make_window_display(const Profile& profile);

}  // namespace kalmur
