// The X library calls its I/O error handler when the connection to the
// server breaks (the window killed, the server gone) and ends the process
// itself, with a message of its own, if the handler returns. This handler
// never returns and never touches the broken connection again: it hands
// the loss to the program, which tells the report and ends the run.
#include "platform/display/sdl_display_loss.h"

#include <SDL.h>

#include <string_view>

#include "platform/display/display_loss.h"

#ifdef KALMUR_WITH_X11
#include <X11/Xlib.h>
#endif

namespace kalmur {

#ifdef KALMUR_WITH_X11

namespace {

extern "C" int on_connection_lost(::Display*) { display_lost(); }

}  // namespace

void watch_for_display_loss() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::string_view(driver) == "x11") XSetIOErrorHandler(on_connection_lost);
}

#else

void watch_for_display_loss() {}

#endif

}  // namespace kalmur
