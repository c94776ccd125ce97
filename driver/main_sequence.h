// The whole run, one straight pass from start to end: the one place where
// the phases are put together, for the programs, the tests, the benchmarks
// and the fuzzers alike.
#pragma once

#include <optional>
#include <string>

#include "base/settings.h"
#include "driver/run_state.h"
#include "figures/figures_report.h"
#include "render/palette.h"
#include "platform/files/text_file.h"
#include "render/polar_plot.h"

namespace kalmur {

// What a run tells its user besides the screen (the programs write it on
// standard error). Each call comes before the screen shows what it is about.
class RunNotices {
 public:
  virtual ~RunNotices() = default;
  // The pattern file is open: from here on the screen shows the run's
  // work on it.
  virtual void file_opened() {}
  // The figures of the file, worked out from the reading itself: before
  // file_read. Named after the reply at the prompt.
  virtual void figures_read(const FiguresReport&) {}
  // The file has been read: before the sort.
  virtual void file_read(const Reading& reading) = 0;
  // The run failed: before its error report.
  virtual void failed(ErrorCode code, const Place& place) = 0;
  // The drawing has ended: the screen holds the whole picture, before the
  // end step's key and the report.
  virtual void picture_drawn(const Screen&) {}
};


struct RunOptions {
  // The pattern file's bytes, taken in place of the prompt and the file it
  // names.
  std::optional<std::string> pattern_bytes{};
  // The system command that turns on Ctrl-C checking; left out where Ctrl-C
  // belongs to someone else (a fuzzer).
  bool break_checking_command = true;
  // Where the run's notices go; nowhere when not given.
  RunNotices* notices = nullptr;
  // What the user chose of the picture: where it is seen from, how a
  // level sets the radius, and the colours of the levels.
  View view{};
  LevelScale scale{};
  Shading shading = Shading::Flat;
  // A polar plot of a cut in place of the picture.
  std::optional<PolarChoice> polar{};
  // On a scale that sets every radius against the peak: the peak to set
  // them against in place of the file's own, so that the pictures of many
  // files share one (an animation's frames, two patterns compared), and
  // one with less gain draws smaller.
  std::optional<float> peak_db{};
};

// Runs every step in order and returns after the end step's key; the
// caller writes the stop report. Failures leave as exceptions.
void run_main_sequence(RunState& state, RunOptions options = {});

// Two steps of the sequence, for the tests of what the run shows while it
// reads and sorts: the prompt (or the bytes given), the screen clear and
// the reading with its counter on row 1 (on a scale that needs the peak,
// after a first pass over the samples that finds it); the sort with its
// counter on row 2.
void read_pattern_file(RunState& state, const RunOptions& options = {});
void sort_points(RunState& state);

// The pattern file, the bytes given or the file named at the prompt,
// opened with the reading's counter line on a clear screen.
TextFile open_pattern_file_for_reading(RunState& state, const RunOptions& options);

// The picture is complete: the cursor below it, the screen shown, the
// notices told, then the key that ends the drawing.
void wait_at_the_end(RunState& state, RunNotices* notices);

// The largest level of a pattern, as a run on a scale that needs the peak
// finds it: of the file `name`, or of `bytes` where given; nothing without
// a sample. Failures leave as exceptions.
std::optional<float> pattern_peak_db(const std::string& name, const std::optional<std::string>& bytes);

// The exit status of a run that met a fault of the program (EX_SOFTWARE).
inline constexpr int internal_error_status = 70;

// The main sequence, then the report that ends every run (stop, error or
// break); returns the exit status. A Failure is caught here and only here.
// Any other exception but std::bad_alloc is a fault of the program: it
// ends the run with "internal error: " and what it says on standard error,
// no report on the screen, and internal_error_status.
int run_and_report(RunState& state, RunOptions options = {});

// The display was lost wherever the run stood: the run ends there with the
// error report, on the screen that is kept and saved, and no key is waited
// for. Returns the exit status.
int report_lost_display(RunState& state, RunNotices* notices = nullptr);

}  // namespace kalmur
