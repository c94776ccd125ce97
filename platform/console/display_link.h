// The one way the pieces of the console reach the display.
#pragma once

#include "platform/display/display.h"

namespace kalmur {

// The display as the console's pieces see it. The run can lose its display
// (a window's connection gone) at any moment: the text screen, the key
// input and the report all go through one link, so that losing it once
// silences every one of them.
class DisplayLink {
 public:
  explicit DisplayLink(Display& display) : display_(&display) {}
  DisplayLink(const DisplayLink&) = delete;
  DisplayLink& operator=(const DisplayLink&) = delete;

  Display& operator*() const { return *display_; }
  Display* operator->() const { return display_; }

  // From now on nothing is shown and every key wait is answered at once,
  // as an input that has ended does.
  void lose();

 private:
  Display* display_;
};

}  // namespace kalmur
