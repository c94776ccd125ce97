// The window display, for a desktop session: the screen shown in a window,
// keys from the window. The window code and its library live in a module
// loaded only when a window is wanted, so that a headless run never maps
// them.
#pragma once

#include <memory>

#include "platform/display/display.h"
#include "platform/system/profile.h"

namespace kalmur {

// A display in a new window; nullptr when the program was built without
// one, the module or its library cannot be loaded, or no window can be
// opened (the run then goes on headless).
std::unique_ptr<Display> make_window_display(const Profile& profile);

// The module's one entry point: a new display that the caller owns, or
// nullptr (with a note on standard error) when no window can be opened.
using WindowDisplayFactory = Display*(const Profile& profile);
inline constexpr char window_display_factory_name[] = "kalmur_open_window_display";

}  // namespace kalmur
