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
#include <X11/Xproto.h>
#endif

namespace kalmur {

#ifdef KALMUR_WITH_X11

namespace {

extern "C" int on_connection_lost(::Display*) { display_lost(); }

XErrorHandler handler_before = nullptr;

// The window library wakes its own wait for events by sending an event to
// its window over a second connection. The server may take that request
// only after the window has gone, destroyed over the first connection as
// the run ends; the error then comes back when the library closes the
// second connection, and Xlib's own handler would end the process with
// status 1 and its message. It says nothing about the run and is passed
// over; any other error goes on to the handler that was there.
extern "C" int on_protocol_error(::Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return handler_before != nullptr ? handler_before(display, error) : 0;
}

}  // namespace

void watch_for_display_loss() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::string_view(driver) == "x11") XSetIOErrorHandler(on_connection_lost);
}

void pass_over_late_wakeups() {
  XErrorHandler before = XSetErrorHandler(on_protocol_error);
  if (before != on_protocol_error) handler_before = before;
}

#else

void watch_for_display_loss() {}
void pass_over_late_wakeups() {}

#endif

}  // namespace kalmur
