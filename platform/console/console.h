// The console of a run: its text screen, its key input and its end-of-run
// report, sharing one link to the display and one way of saving the screen.
#pragma once

#include "platform/console/display_link.h"
#include "platform/console/key_input.h"
#include "platform/console/run_report.h"
#include "platform/console/screen_saving.h"
#include "platform/console/text_screen.h"
#include "platform/display/display.h"
#include "platform/files/screen_file.h"
#include "platform/raster/screen.h"
#include "platform/system/profile.h"

namespace kalmur {

// The pieces are built in the order they are declared: each reaches only
// those above it.
class Console {
 public:
  Console(const Profile& profile, Screen& screen, Display& display, ScreenFile& screen_file);

  // Ready for another run on the same screen and display: no text, the
  // cursor at row 1, column 1, nothing left to tell, no reply. The screen
  // itself is its owner's to renew.
  void start_again();
  // The display is gone (its connection was lost): from now on nothing is
  // shown, every key wait is answered at once, and the console only keeps
  // the screen, which can still be saved.
  void lose_display() { display_.lose(); }

  Screen& screen() { return text.screen(); }

 private:
  DisplayLink display_;

 public:
  TextScreen text;
  ScreenSaving saving;
  KeyInput keys;
  RunReport report;
};

}  // namespace kalmur
