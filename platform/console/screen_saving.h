// When the console saves the screen to the run's screen file.
#pragma once

#include "platform/files/screen_file.h"
#include "platform/raster/screen.h"

namespace kalmur {

// At the end (as a run starts): only the run's ending tells whether the
// screen may replace what the file holds (see run_program.cpp), and the
// run's owner saves it with save. At every wait: before each reply and key
// is waited for and with the report, so that whoever watches the file sees
// what the run waits at (a window's run writing a file of its own).
class ScreenSaving {
 public:
  enum class When { AtTheEnd, AtEveryWait };

  ScreenSaving(const Screen& screen, ScreenFile& screen_file) : screen_(screen), screen_file_(screen_file) {}

  void set_when(When when) { when_ = when; }
  When when() const { return when_; }
  // Saves the screen as it stands.
  void save(ScreenFile::Announce announce) { screen_file_.save(screen_, announce); }
  // The run is about to wait (or has told its report): saves only where the
  // screen is saved at every wait.
  void save_at_wait(ScreenFile::Announce announce) {
    if (when_ == When::AtEveryWait) save(announce);
  }

 private:
  const Screen& screen_;
  ScreenFile& screen_file_;
  When when_ = When::AtTheEnd;
};

}  // namespace kalmur
