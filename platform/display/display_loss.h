// The window's connection to its display can be lost at any moment (the
// window killed, the display server gone), deep inside a call of the
// window library that cannot be returned into. The window module hands the
// loss to the program here, and the ending the program set up ends the run
// from where it stands.
#pragma once

#include <functional>

namespace kalmur {

// What ends the run when the display is lost; it ends the process and
// does not return.
void on_display_lost(std::function<void()> ending);

// Called by the window module when its connection is gone: runs the ending
// once. Without one (or should it return) the process ends with status 1.
[[noreturn]] void display_lost();

}  // namespace kalmur
