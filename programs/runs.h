// The run engine: what every run of the process shares (the display, the
// screen, the console and the run state, made once) and the run of one
// pattern file on it, from a fresh start to its saved picture, with the
// statuses a run can end with. A single run, a batch, an animation and a
// comparison all draw their files through it, so that each file draws
// what a process of its own would.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "driver/run_state.h"
#include "platform/console/console.h"
#include "platform/display/display.h"
#include "platform/files/screen_file.h"
#include "platform/raster/screen.h"
#include "programs/command_line.h"
#include "programs/picture_labels.h"
#include "programs/program.h"

namespace kalmur {

class GifAnimation;
class PreparedAnswers;
class TerminalDisplay;
struct CaptionedPicture;

// A run whose last screen could not be saved ends with this status instead
// of 0 (stop) or 1 (error): headless, the PNG is all the run leaves.
inline constexpr int unsaved_screen_status = 3;
// A run that drew no patch ends with this status instead of 0: its STOP
// report is true, but the picture holds nothing of the pattern.
inline constexpr int nothing_drawn_status = 4;
// The statuses after a break report and an error report (exit_status).
inline constexpr int break_status = 130;
inline constexpr int error_report_status = 1;

// The display, the answers given in front of it, and, when it is the
// terminal, the terminal display itself.
struct DisplayChoice {
  std::unique_ptr<Display> display;
  PreparedAnswers* answers = nullptr;
  TerminalDisplay* terminal = nullptr;
};

// One pattern file's run: what it reads and where its picture goes.
struct FileRun {
  std::optional<std::string> file;         // the prompt's reply; none: the prompt asks
  std::optional<std::string> bytes;        // the pattern read from standard input, in place of a file
  std::string shown_name;                  // how the notices name the pattern read from standard input
  std::optional<std::string> picture;      // where the screen is saved, if anywhere
  GifAnimation* animation = nullptr;       // takes the finished picture as a frame, in place of `picture`
  CaptionedPicture* kept = nullptr;        // takes the finished picture with its caption, in place of `picture`
  std::optional<float> peak_db;            // the peak shared by an animation's frames, or by two compared
};

// What the saved picture carries: a caption's text shows bright in the
// palette of a surface (the scratch colour, white) and of a polar plot; a
// shaded surface has its colour bar (a polar plot has no level colours).
PictureLabels::Choice labels_choice(const CommandLine& line);

// What every run of the process shares, made once: the display, the
// screen, the console and the run state. Each pattern file's run starts
// them again, so that it draws what a process of its own would.
class Runs {
 public:
  // `choice` is the display the runs show on, chosen before anything else
  // is made.
  Runs(const Program& program, const CommandLine& line, DisplayChoice choice);

  bool headless() const { return choice_.terminal != nullptr; }
  // "kalmur: <line>" on standard error, kept clear of the terminal's text.
  void tell(const std::string& line) const { tell_(line); }

  // The run of one pattern file, from a fresh start to its saved picture;
  // returns its status before an ending signal has its say.
  int run(const FileRun& file);

 private:
  void start_again(const FileRun& file);

  const Program& program_;
  const CommandLine& line_;
  DisplayChoice choice_;
  ScreenFile::Notice tell_;
  ScreenFile screen_file_;
  std::unique_ptr<Screen> screen_;
  Console console_;
  std::unique_ptr<RunState> state_;
  int runs_started_ = 0;
};

// The pattern on standard input, read whole before its run: the notices
// name it by its title where one is given. Nothing when it could not be
// read (and that was told), with the status that ends its run.
std::optional<FileRun> standard_input_run(const Runs& runs, const CommandLine& line, int& status);

// The run of FILE (or of the file the prompt asks for) into the picture
// or the frame that `run` names.
int run_file(Runs& runs, const CommandLine& line, const std::optional<std::string>& file, FileRun run);

// The run of FILE into `picture`.
int run_file(Runs& runs, const CommandLine& line, const std::optional<std::string>& file,
             std::optional<std::string> picture);

}  // namespace kalmur
