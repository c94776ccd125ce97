// The report that ends a run (stop, error or break), the last key, and the
// exit status.
#pragma once

#include <cstdint>
#include <string>

#include "platform/console/display_link.h"
#include "platform/console/screen_saving.h"
#include "platform/console/text_screen.h"
#include "platform/system/failure.h"
#include "platform/system/profile.h"

namespace kalmur {

// Where in the run a failure came: shown after " at address " as
// phase:count, four and four hexadecimal digits.
struct Place {
  std::uint16_t phase = 0;  // the step of the main sequence
  std::uint16_t count = 0;  // the point, position or patch it was at
};

class RunReport {
 public:
  RunReport(const Profile& profile, TextScreen& text, DisplayLink& display, ScreenSaving& saving)
      : profile_(profile), text_(text), display_(display), saving_(saving) {}

  // Shows the report at the cursor and waits for the last key. Returns the
  // exit status: 0 after the stop report, 1 after an error report, 130
  // after the break report.
  int end_run(ErrorCode code, bool stopped, Place place);

 private:
  void show(ErrorCode code, bool stopped, Place place);
  void wait_last_key();

  const Profile& profile_;
  TextScreen& text_;
  DisplayLink& display_;
  ScreenSaving& saving_;
};

// The text of a report, without the final "Hit any key" part: used by
// end_run and by tests. `stopped` gives the stop report ("STOP").
std::string report_text(const Profile& profile, ErrorCode code, bool stopped, Place place);

// The exit status after a report: 0 stop, 1 error, 130 break.
int exit_status(ErrorCode code, bool stopped);

}  // namespace kalmur
