// The window display of a build without a window library: there is none.
// A build with one finds make_window_display in sdl_window_display.cpp.
#include "platform/window_display.h"

namespace kalmur {

#ifndef KALMUR_WITH_SDL
std::unique_ptr<Display> make_window_display(const Profile&) { return nullptr; }
#endif

}  // namespace kalmur
