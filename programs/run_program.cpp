// A program's whole life: the command line, the display chosen from it and
// the environment, the main sequence of each pattern file, the reports and
// the exit status.
//
// Environment:
//   KALMUR_DISPLAY  "none": the terminal only; "window": a window even
//                   without DISPLAY or WAYLAND_DISPLAY; otherwise a window
//                   where there is a desktop session.
//   KALMUR_SCREEN   where the screen is saved as a PNG, unless -o names a
//                   file. Headless runs without either save in the current
//                   folder: to FILE's name with .png, or the profile's file.
//                   Not looked at with more than one FILE (each has its
//                   own picture) nor with --animate.
#include "programs/run_program.h"

#include <sys/stat.h>
#include <errno.h>  // program_invocation_short_name
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/main_sequence.h"
#include "driver/run_state.h"
#include "platform/system/break_request.h"
#include "platform/console/console.h"
#include "platform/display/display_loss.h"
#include "platform/display/prepared_answers.h"
#include "platform/raster/screen.h"
#include "platform/files/screen_file.h"
#include "platform/files/text_file.h"
#include "platform/display/terminal_display.h"
#include "platform/display/window_display.h"
#include "platform/files/gif_file.h"
#include "platform/system/failure.h"
#include "programs/command_line.h"
#include "programs/comparison.h"
#include "programs/figures_run.h"
#include "geometry/level_scale.h"
#include "programs/picture_labels.h"
#include "render/palette.h"
#include "render/polar_plot.h"
#include "geometry/level_scale.h"
#include "programs/file_look.h"
#include "programs/run_notices.h"

namespace kalmur {

namespace {

// A run whose last screen could not be saved ends with this status instead
// of 0 (stop) or 1 (error): headless, the PNG is all the run leaves.
constexpr int unsaved_screen_status = 3;
// A run that drew no patch ends with this status instead of 0: its STOP
// report is true, but the picture holds nothing of the pattern.
constexpr int nothing_drawn_status = 4;

std::optional<std::string_view> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string_view(value);
}

void warn(const Profile& profile, const std::string& warning) {
  std::fprintf(stderr, "%s: %s\n", std::string(profile.module_name).c_str(), warning.c_str());
}

bool window_wanted(const Profile& profile) {
  std::optional<std::string_view> choice = environment("KALMUR_DISPLAY");
  if (choice == "none") return false;
  if (choice == "window") return true;
  bool desktop = environment("DISPLAY") || environment("WAYLAND_DISPLAY");
  if (choice) {
    warn(profile, "KALMUR_DISPLAY=" + std::string(*choice) + " is neither none nor window; " +
                      (desktop ? "opening a window on the desktop" : "no desktop, so running in the terminal"));
  }
  return desktop;
}

// The display, the answers given in front of it, and, when it is the
// terminal, the terminal display itself.
struct DisplayChoice {
  std::unique_ptr<Display> display;
  PreparedAnswers* answers = nullptr;
  TerminalDisplay* terminal = nullptr;
};

// Standard output takes the picture or the animation.
bool picture_on_standard_output(const CommandLine& line) {
  const std::optional<std::string>& picture = line.animation ? line.animation : line.output;
  return picture && names_standard_output(*picture);
}

// A batch run never opens a window: nobody would see it before it closed.
DisplayChoice choose_display(const Profile& profile, const CommandLine& line) {
  DisplayChoice choice;
  if (!line.batch && window_wanted(profile)) choice.display = make_window_display(profile);
  if (!choice.display) {
    // Standard output taken by the picture, the screen's text goes to
    // standard error.
    const bool picture_on_output = picture_on_standard_output(line);
    auto terminal = std::make_unique<TerminalDisplay>(STDIN_FILENO, picture_on_output ? STDERR_FILENO : STDOUT_FILENO);
    terminal->set_key_wait_notice(std::string(profile.module_name) + ": waiting for a key (any key goes on)");
    terminal->set_program_name(profile.module_name);
    choice.terminal = terminal.get();
    choice.display = std::move(terminal);
  }
  auto answers = std::make_unique<PreparedAnswers>(std::move(choice.display), std::nullopt,
                                                   line.batch ? KeyWaits::AnsweredAtOnce : KeyWaits::FromDisplay);
  choice.answers = answers.get();
  choice.display = std::move(answers);
  return choice;
}

// The picture of a run of one FILE or none.
std::optional<std::string> screen_file_path(const Profile& profile, const CommandLine& line, bool headless) {
  if (line.output) return line.output;
  if (std::optional<std::string_view> path = environment("KALMUR_SCREEN")) return std::string(*path);
  if (!headless) return std::nullopt;
  if (!line.files.empty()) return picture_names(line.files, profile.module_name).paths.front();
  return std::string(profile.default_screen_file);
}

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

// "kalmur: <line>" on standard error, kept clear of the terminal's text.
ScreenFile::Notice notice_for(const Profile& profile, TerminalDisplay* terminal) {
  return [&profile, terminal](std::string_view line) {
    std::string text = std::string(profile.module_name) + ": " + std::string(line);
    if (terminal) {
      terminal->show_notice(text);
    } else {
      std::fprintf(stderr, "%s\n", text.c_str());
    }
  };
}

// What the run tells besides the screen, as lines on standard error.
class StandardErrorNotices : public RunNotices {
 public:
  StandardErrorNotices(const Program& program, const KeyInput& keys, ScreenFile::Notice tell, const FileRun& run,
                       std::string view_given, PictureLabels& labels, Drawing drawing)
      : program_(program), profile_(program.profile), keys_(keys), tell_(std::move(tell)), run_(run),
        view_given_(std::move(view_given)), labels_(labels), drawing_(drawing) {}
  void file_opened() override {
    file_opened_ = true;
    labels_.file_opened(std::string(file_name()));
  }
  void figures_read(const FiguresReport& report) override { labels_.figures_read(std::string(file_name()), report); }
  void file_read(const Reading& reading) override {
    labels_.file_read(std::string(file_name()), run_.bytes);
    tell(reading_notices(reading, file_name(), look(), drawing_));
    tell(file_notices(look(), file_name(), LineEnds::Told));
    file_told_ = true;
  }
  void failed(ErrorCode code, const Place& place) override {
    tell(failure_notices(profile_, code, place, file_name(), view_given_));
    // Out of memory, the file is not looked at: that needs memory too.
    if (code == ErrorCode::Break || code == ErrorCode::OutOfMemory) return;
    tell(failure_hints(code, look(), file_name(), program_.largest_fitting_level_db));
    if (!file_told_) tell(file_notices(look(), file_name(), LineEnds::Untold));
    file_told_ = true;
  }
  void picture_drawn(const Screen& screen) override { labels_.picture_drawn(screen); }
  // The screen shows the run's work on the pattern file.
  bool file_was_opened() const { return file_opened_; }
  void tell(const std::string& line) const { tell_(line); }

 private:
  void tell(const std::vector<std::string>& lines) const {
    for (const std::string& line : lines) tell_(line);
  }
  // The file named at the prompt, or the pattern from standard input.
  std::string_view file_name() const { return run_.bytes ? std::string_view(run_.shown_name) : keys_.last_reply(); }
  // The pattern, looked at once.
  const FileLook& look() {
    if (!look_) {
      if (run_.bytes) {
        look_ = look_at_bytes(*run_.bytes);
      } else {
        look_ = keys_.last_reply().empty() ? FileLook{} : look_at_file(keys_.last_reply());
      }
    }
    return *look_;
  }

  const Program& program_;
  const Profile& profile_;
  const KeyInput& keys_;
  ScreenFile::Notice tell_;
  const FileRun& run_;
  std::string view_given_;  // --view as typed, empty without it
  PictureLabels& labels_;
  Drawing drawing_;
  bool file_opened_ = false;
  bool file_told_ = false;
  std::optional<FileLook> look_;
};

// A run whose last screen could not be saved says so and ends with its own
// status.
int status_after_save(const Profile& profile, const ScreenFile& screen_file, int status) {
  if (screen_file.last_save_failed() && status < unsaved_screen_status) {
    std::fprintf(stderr, "%s: the screen at the end of the run is not in %s\n",
                 std::string(profile.module_name).c_str(), screen_file.path()->c_str());
    return unsaved_screen_status;
  }
  return status;
}

// A file stands at the path, or at the end of its symlinks.
bool file_stands(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// When the screen is saved. A headless run, and any run whose file stands
// already, saves only when it has ended, which decides whether it may. A
// window's run that writes a file of its own saves it at every wait as
// well: whoever watches the file sees what the window shows.
ScreenSaving::When screen_saves(const ScreenFile& screen_file, bool headless) {
  if (headless || !screen_file.path() || file_stands(*screen_file.path())) return ScreenSaving::When::AtTheEnd;
  return ScreenSaving::When::AtEveryWait;
}

// The screen at the run's end. A finished picture is saved. A run that
// failed, was broken off or drew nothing never replaces a file that stands
// there (a picture saved before is worth more than a report), and leaves
// none when it ended before the pattern file was open: the screen holds
// nothing of it then. Otherwise the screen as the run left it shows where
// it stopped, never a caption of a picture that was not finished.
void save_by_ending(ScreenSaving& saving, ScreenFile& screen_file, const std::string& path,
                    const StandardErrorNotices& notices, int status) {
  if (status == 0) {
    saving.save(ScreenFile::Announce::Picture);
    return;
  }
  // Without its picture the run's screen shows where it ended.
  screen_file.drop_caption();
  if (!names_standard_output(path) && file_stands(path)) {
    notices.tell(path + " is left as it was: the run ended without its picture");
  } else if (notices.file_was_opened()) {
    saving.save(ScreenFile::Announce::Screen);
  }
}

// The screen's last save, what waits for the end (the picture for standard
// output), and the status they leave.
int save_at_the_end(const Profile& profile, ScreenSaving& saving, ScreenFile& screen_file,
                    const StandardErrorNotices& notices, int status) {
  // An animation shows pictures: a run that did not end with one gives no
  // frame.
  if (screen_file.takes_frames()) {
    if (status == 0) saving.save(ScreenFile::Announce::Nothing);
    return status;
  }
  const std::optional<std::string>& path = screen_file.path();
  if (path && saving.when() == ScreenSaving::When::AtTheEnd) save_by_ending(saving, screen_file, *path, notices, status);
  screen_file.finish();
  return status_after_save(profile, screen_file, status);
}

// A run that read the file to its end and stopped, but drew no patch, did
// not do what it was asked: the reading's notices said why.
int status_of_picture(const RunState& state, int status) {
  const bool polar = state.cut_samples >= 0;
  if (status == 0 && (polar ? nothing_in_cut(state.cut_samples) : nothing_drawn(state.reading))) {
    return nothing_drawn_status;
  }
  return status;
}

[[noreturn]] void end_process(int status) {
  std::fflush(nullptr);
  std::exit(status);
}

// The window's connection was lost while the run went on: the error report
// ends the run where it stood. No window shows it any more, so it is told
// on standard output as well.
[[noreturn]] void end_without_display(RunState& state, StandardErrorNotices& notices, ScreenFile& screen_file) {
  const Profile& profile = state.profile;
  std::fputs(report_text(profile, ErrorCode::DeviceIoError, false, state.place()).c_str(), stdout);
  const int status = report_lost_display(state, &notices);
  end_process(save_at_the_end(profile, state.console.saving, screen_file, notices, status));
}

// What the saved picture carries: a caption's text shows bright in the
// palette of a surface (the scratch colour, white) and of a polar plot; a
// shaded surface has its colour bar (a polar plot has no level colours).
PictureLabels::Choice labels_choice(const CommandLine& line) {
  PictureLabels::Choice choice;
  choice.caption = line.caption || line.animation || line.compare;
  choice.scale_name = scale_name(line.scale);
  choice.text_attribute = line.polar ? polar_text_attribute : scratch_attribute;
  if (line.shade && !line.polar) choice.bands = colour_bands(line.scale);
  return choice;
}

// What every run of the process shares, made once: the display, the
// screen, the console and the run state. Each pattern file's run starts
// them again, so that it draws what a process of its own would.
class Runs {
 public:
  Runs(const Program& program, const CommandLine& line)
      : program_(program),
        line_(line),
        choice_(choose_display(program.profile, line)),
        tell_(notice_for(program.profile, choice_.terminal)),
        screen_file_(std::nullopt),
        screen_(std::make_unique<Screen>()),
        console_(program.profile, *screen_, *choice_.display, screen_file_),
        state_(std::make_unique<RunState>(program.profile, program.rules, console_)) {}

  bool headless() const { return choice_.terminal != nullptr; }
  // "kalmur: <line>" on standard error, kept clear of the terminal's text.
  void tell(const std::string& line) const { tell_(line); }

  // The run of one pattern file, from a fresh start to its saved picture;
  // returns its status before an ending signal has its say.
  int run(const FileRun& file) {
    start_again(file);
    RunState& state = *state_;
    PictureLabels labels(screen_file_, labels_choice(line_));
    StandardErrorNotices notices(program_, console_.keys, tell_, file, line_.view_given.value_or(""), labels,
                                 line_.polar ? Drawing::PolarPlot : Drawing::Surface);
    RunOptions options;
    options.pattern_bytes = file.bytes;
    options.notices = &notices;
    options.view = line_.view;
    options.scale = line_.scale;
    options.shading = line_.shade ? Shading::Ramp : Shading::Flat;
    options.polar = line_.polar;
    options.peak_db = file.peak_db;
    on_display_lost([&] { end_without_display(state, notices, screen_file_); });
    const int reported = status_of_picture(state, run_and_report(state, std::move(options)));
    int status = save_at_the_end(program_.profile, console_.saving, screen_file_, notices, reported);
    // The report is told: a loss from now on (the last frame, the window
    // closing) only ends the run as it was going to end.
    on_display_lost([status] { end_process(status); });
    choice_.display->run_ended(*screen_);
    return status;
  }

 private:
  void start_again(const FileRun& file) {
    // A new screen, console and run state are as a run starts them; only a
    // run after another starts them again. (That writes over every page of
    // the screen and the point tables: on the first run, a good part of the
    // process's memory for nothing.)
    if (runs_started_++ > 0) {
      screen_->set_graphics_mode();
      console_.start_again();
      state_->start_again();
    }
    choice_.answers->set_first_reply(file.file);
    if (file.animation) {
      GifAnimation& animation = *file.animation;
      screen_file_ = ScreenFile::frames_to(
          [&animation](const Screen& picture, const PngExtras& extras) { animation.add_frame(picture, extras); });
    } else if (file.kept) {
      screen_file_ = ScreenFile::frames_to([kept = file.kept](const Screen& picture, const PngExtras& extras) {
        *kept = CaptionedPicture{std::make_unique<Screen>(picture),
                                 extras.strip ? std::make_unique<Screen>(*extras.strip) : std::make_unique<Screen>(),
                                 extras.strip ? extras.strip_rows : 0};
      });
    } else {
      screen_file_ = ScreenFile(file.picture, tell_);
    }
    if (line_.sync) screen_file_.set_sync(Sync::ToDisk);
    console_.saving.set_when(screen_saves(screen_file_, headless()));
  }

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

// The statuses after a break report and an error report (exit_status).
constexpr int break_status = 130;
constexpr int error_report_status = 1;

// The pattern on standard input, read whole before its run: the notices
// name it by its title where one is given. Nothing when it could not be
// read (and that was told), with the status that ends its run.
std::optional<FileRun> standard_input_run(const Runs& runs, const CommandLine& line, int& status) {
  FileRun run;
  run.shown_name = line.title ? *line.title : "standard input";
  const auto broken_off = [] { return break_requested() || ending_signal() != 0; };
  WholeInput input = broken_off() ? WholeInput{.bytes = {}, .error = EINTR} : read_to_end(STDIN_FILENO, broken_off);
  if (input.error == EINTR) {
    status = break_status;
    runs.tell("the reading of standard input was broken off");
    return std::nullopt;
  }
  if (input.error != 0) {
    status = error_report_status;
    runs.tell("cannot read the pattern from standard input: " + std::string(std::strerror(input.error)));
    return std::nullopt;
  }
  run.bytes = std::move(input.bytes);
  return run;
}

// The run of FILE (or of the file the prompt asks for) into the picture
// or the frame that `run` names.
int run_file(Runs& runs, const CommandLine& line, const std::optional<std::string>& file, FileRun run) {
  if (file == standard_input_file) {
    if (!run.bytes) {
      int status = 0;
      std::optional<FileRun> piped = standard_input_run(runs, line, status);
      if (!piped) return status;
      run.bytes = std::move(piped->bytes);
      run.shown_name = std::move(piped->shown_name);
    }
  } else {
    run.file = file;
  }
  return runs.run(run);
}

// The run of FILE into `picture`.
int run_file(Runs& runs, const CommandLine& line, const std::optional<std::string>& file,
             std::optional<std::string> picture) {
  FileRun run;
  run.picture = std::move(picture);
  return run_file(runs, line, file, std::move(run));
}

// How severe a run's ending is, for the status of a batch: a break first,
// then a fault of the program, a picture not saved, an error report and
// an empty picture; a drawn picture is the least.
int severity(int status) {
  if (status == 0) return 0;
  const int in_order[] = {break_status, internal_error_status, unsaved_screen_status, error_report_status,
                          nothing_drawn_status};
  const auto* found = std::find(std::begin(in_order), std::end(in_order), status);
  // Any other status (an ending signal's) ranks with the break.
  if (found == std::end(in_order)) return static_cast<int>(std::size(in_order));
  return static_cast<int>(std::end(in_order) - found);
}

const char* what_status_says(int status) {
  switch (status) {
    case error_report_status: return "an error report";
    case unsaved_screen_status: return "its picture not saved";
    case nothing_drawn_status: return "nothing drawn";
    case internal_error_status: return "an internal error";
    case break_status: return "a break";
    default: return "an ending signal";
  }
}

// A FILE as the batch's last lines name it.
std::string named(const std::string& file) {
  return file == standard_input_file ? "standard input (-)" : file;
}

// Each FILE in turn, the run of the Nth by `run_one`. Every file is drawn
// whatever the runs before it ended with, except after a break or an
// ending signal; standard error then names each file that did not end
// with 0, and the status is the most severe of theirs.
int run_each_file(Runs& runs, const CommandLine& line, const std::function<int(std::size_t)>& run_one) {
  std::vector<std::string> told;
  int batch_status = 0;
  std::size_t next = 0;
  for (; next < line.files.size(); ++next) {
    const std::string& file = line.files[next];
    const int status = run_one(next);
    if (severity(status) > severity(batch_status)) batch_status = status;
    if (status != 0) {
      told.push_back(named(file) + " ended with status " + std::to_string(status) + ": " + what_status_says(status));
    }
    if (status == break_status || break_requested() || ending_signal() != 0) break;
  }
  for (++next; next < line.files.size(); ++next) {
    told.push_back(named(line.files[next]) + " was not drawn: the batch was broken off");
    if (severity(break_status) > severity(batch_status)) batch_status = break_status;
  }
  for (const std::string& line_told : told) runs.tell(line_told);
  return batch_status;
}

// The pictures of more than one FILE, each file in turn, in the folder
// that -o names (made if missing) or in the current one.
int run_batch(Runs& runs, const Profile& profile, const CommandLine& line) {
  const std::vector<std::string> pictures = picture_names(line.files, profile.module_name, line.output).paths;
  return run_each_file(runs, line, [&](std::size_t n) { return run_file(runs, line, line.files[n], pictures[n]); });
}

// Where the animation's frames come from: each FILE, the pattern on
// standard input read before the first run, since the common peak is
// looked for in all of them before any is drawn. The status of a standard
// input that could not be read, told, stands in for its run.
struct AnimationFrames {
  std::optional<FileRun> piped;
  int piped_status = 0;
  std::optional<float> peak_db;
};

// On a scale that sets every radius against the peak, the frames share
// the largest peak of all the files, so a frame of less gain draws
// smaller. A file that cannot be read has no say: its run reports it.
std::optional<float> common_peak_db(const CommandLine& line, const AnimationFrames& frames) {
  if (line.scale.kind == ScaleKind::Voltage) return std::nullopt;
  std::optional<float> common;
  for (const std::string& file : line.files) {
    std::optional<float> peak;
    try {
      if (file != standard_input_file) {
        peak = pattern_peak_db(file, std::nullopt);
      } else if (frames.piped) {
        peak = pattern_peak_db(file, frames.piped->bytes);
      }
    } catch (const Failure&) {
    }
    if (peak && (!common || *peak > *common)) common = peak;
  }
  return common;
}

AnimationFrames animation_frames(const Runs& runs, const CommandLine& line) {
  AnimationFrames frames;
  if (std::find(line.files.begin(), line.files.end(), standard_input_file) != line.files.end()) {
    frames.piped = standard_input_run(runs, line, frames.piped_status);
  }
  frames.peak_db = common_peak_db(line, frames);
  return frames;
}

// The GIF, written whole once every frame is in; none after a break, or
// when no file gave a picture. Returns the status with the save's say.
int save_animation(const Runs& runs, const CommandLine& line, GifAnimation& animation, int status) {
  const std::string& path = *line.animation;
  if (status == break_status || break_requested() || ending_signal() != 0) {
    runs.tell(path + " is not written: the animation was broken off");
    return status;
  }
  if (animation.frame_count() == 0) {
    runs.tell(path + " is not written: no FILE gave a picture");
    return status;
  }
  add_emergency_cleanup(remove_unfinished_save);
  try {
    safe_save(path, {.kind = gif_file_kind, .sync = line.sync ? Sync::ToDisk : Sync::No, .input_path = std::nullopt},
              [&](const ByteSink& sink) { animation.write(sink); });
  } catch (const SaveFailure& failure) {
    runs.tell("cannot save the animation to " + path + ": " + failure.what());
    return severity(unsaved_screen_status) > severity(status) ? unsaved_screen_status : status;
  }
  const int frames = animation.frame_count();
  runs.tell("animation of " + std::to_string(frames) + (frames == 1 ? " frame" : " frames") + " saved to " + path);
  return status;
}

// Every FILE's captioned picture, in turn, a frame of one GIF. A GIF that
// could not be saved is refused before anything is drawn.
int run_animation(Runs& runs, const CommandLine& line) {
  const std::string& path = *line.animation;
  try {
    check_save_target(path, {.kind = gif_file_kind, .sync = Sync::No, .input_path = std::nullopt});
  } catch (const SaveFailure& failure) {
    runs.tell("cannot save the animation to " + path + ": " + failure.what());
    return unsaved_screen_status;
  }
  AnimationFrames frames = animation_frames(runs, line);
  if (frames.piped_status == break_status) {
    runs.tell(path + " is not written: the animation was broken off");
    return break_status;
  }
  GifAnimation animation(line.delay_ms / 10);
  const int status = run_each_file(runs, line, [&](std::size_t n) {
    const std::string& file = line.files[n];
    if (file == standard_input_file && !frames.piped) return frames.piped_status;
    FileRun run = file == standard_input_file ? *frames.piped : FileRun{};
    run.animation = &animation;
    run.peak_db = frames.peak_db;
    return run_file(runs, line, file, std::move(run));
  });
  return save_animation(runs, line, animation, status);
}

// The patterns of a comparison, the one on standard input read whole
// before either is drawn, since the shared peak is looked for in both;
// nothing when it could not be read (and that was told), with the status
// that ends the comparison.
std::optional<std::vector<ComparedPattern>> compared_patterns(const Runs& runs, const CommandLine& line,
                                                              int& status) {
  std::vector<ComparedPattern> patterns;
  for (const std::string& file : line.files) {
    ComparedPattern pattern;
    pattern.reply = first_item_of_line(file).item;
    pattern.name = pattern.reply;
    if (file == standard_input_file) {
      std::optional<FileRun> piped = standard_input_run(runs, line, status);
      if (!piped) return std::nullopt;
      pattern.bytes = std::move(piped->bytes);
      pattern.name = piped->shown_name;
    }
    patterns.push_back(std::move(pattern));
  }
  return patterns;
}

// The comparison put together and saved: whole, or not at all.
int save_comparison(const Runs& runs, const CommandLine& line, const std::string& path,
                    const std::vector<ComparedPattern>& patterns) {
  ComparisonLook look;
  look.scale = line.scale;
  look.polar = line.polar;
  look.text_attribute = labels_choice(line).text_attribute;
  try {
    save_composed_png(path, comparison_picture(patterns[0], patterns[1], look),
                      comparison_texts(patterns[0], patterns[1], look), line.sync ? Sync::ToDisk : Sync::No);
  } catch (const SaveFailure& failure) {
    runs.tell("cannot save the comparison to " + path + ": " + failure.what());
    return unsaved_screen_status;
  }
  runs.tell("comparison saved to " + path);
  return 0;
}

// Two FILEs in one picture: each drawn as a run of its own draws it (its
// report on standard output), the surfaces against the larger of their
// peaks, its captioned picture kept; then both side by side with the
// differences of their figures. The picture is saved only when both were
// drawn; otherwise the status is the more severe of theirs, and a file
// that stands at the path is left as it was.
int run_compare(Runs& runs, const Profile& profile, const CommandLine& line) {
  int status = 0;
  std::optional<std::vector<ComparedPattern>> patterns = compared_patterns(runs, line, status);
  if (!patterns) return status;
  // The voltage scale draws every level where it lies, whatever the peak.
  const std::optional<float> peak_db = line.scale.kind == ScaleKind::Voltage
                                           ? std::nullopt
                                           : std::optional(shared_peak_db((*patterns)[0], (*patterns)[1]));
  status = run_each_file(runs, line, [&](std::size_t n) {
    ComparedPattern& pattern = (*patterns)[n];
    FileRun run;
    run.bytes = pattern.bytes;
    run.shown_name = pattern.name;
    run.kept = &pattern.picture;
    run.peak_db = peak_db;
    return run_file(runs, line, line.files[n], std::move(run));
  });
  const std::string path =
      line.output.value_or(comparison_picture_name(line.files[0], line.files[1], profile.module_name));
  for (ComparedPattern& pattern : *patterns) {
    if (status != 0) break;
    // Read once more for the figures: a file changed since its run is an
    // error report like any file that cannot be read.
    pattern.reading = compared_reading(pattern, pattern.bytes ? line.title : std::nullopt);
    if (!pattern.reading || !pattern.picture.picture) {
      status = error_report_status;
      runs.tell(pattern.name + " could not be read again for the comparison");
    }
  }
  if (status != 0) {
    runs.tell("no comparison saved to " + path + ": both patterns must be drawn");
    return status;
  }
  return save_comparison(runs, line, path, *patterns);
}

// The folder of a batch's pictures, made if missing, before anything is
// drawn; the status that ends the batch when there is none.
std::optional<int> refused_picture_folder(const Profile& profile, const std::string& folder) {
  std::error_code error;
  if (std::filesystem::exists(folder, error) && !std::filesystem::is_directory(folder, error)) {
    warn(profile, folder + " is no folder: with more than one FILE, -o names the folder of their pictures");
    return exit_status_bad_command_line;
  }
  std::filesystem::create_directories(folder, error);
  if (!error) return std::nullopt;
  warn(profile, "cannot make the folder " + folder + " for the pictures: " + error.message());
  return unsaved_screen_status;
}

// The run, or the batch, and its status before an ending signal has its
// say.
int run_with_display(const Program& program, const CommandLine& line) {
  const bool batch = line.files.size() > 1 && !line.compare;
  if (batch && line.output) {
    if (std::optional<int> status = refused_picture_folder(program.profile, *line.output)) return *status;
  }
  Runs runs(program, line);
  if (line.animation) return run_animation(runs, line);
  if (line.compare) return run_compare(runs, program.profile, line);
  if (batch) return run_batch(runs, program.profile, line);
  const std::optional<std::string> file =
      line.files.empty() ? std::nullopt : std::optional<std::string>(line.files.front());
  return run_file(runs, line, file, screen_file_path(program.profile, line, runs.headless()));
}

std::vector<std::string_view> arguments_of(int argc, char** argv) {
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

// The run, and the ending signal, if one came, has the last say.
int run(const Program& program, const CommandLine& line) {
  install_ending_signal_handlers();
  const int status = run_with_display(program, line);
  if (ending_signal() == 0) return status;
  // The report is told and the display is gone, giving the terminal its
  // settings back: the process now ends by the signal, as whoever sent it
  // expects.
  std::fflush(nullptr);
  return end_by_ending_signal();
}

int run_command_line(const Program& program, int argc, char** argv) {
  const std::string name(program.profile.module_name);
  const CommandLine line = parse_command_line(arguments_of(argc, argv), name);
  switch (line.action) {
    case CommandLine::Action::ShowHelp:
      std::fputs(usage_text(name).c_str(), stdout);
      return 0;
    case CommandLine::Action::ShowVersion:
      std::printf("%s\n", version_line(name).c_str());
      return 0;
    case CommandLine::Action::Refuse:
      std::fprintf(stderr, "%s: %s\n%s", name.c_str(), line.problem.c_str(), usage_text(name).c_str());
      return exit_status_bad_command_line;
    case CommandLine::Action::Run: break;
  }
  if (line.figures) {
    return print_figures(program, line.files.front(), line.title,
                         line.json ? FiguresFormat::Json : FiguresFormat::Text);
  }
  return run(program, line);
}

std::terminate_handler default_terminate = nullptr;
const Profile* running_profile = nullptr;

// Memory so short that not even the exception telling it could be made:
// the runtime ends the program with no exception under way. That is told
// as running out of memory; any other ending this way stays as it was.
[[noreturn]] void terminate_without_memory() {
  if (!std::current_exception()) {
    // Before main the program is known by the name it was started with.
    const std::string_view name =
        running_profile ? running_profile->module_name : std::string_view(program_invocation_short_name);
    constexpr std::string_view message = ": Out of memory\n";
    if (::write(STDERR_FILENO, name.data(), name.size()) >= 0) {
      if (::write(STDERR_FILENO, message.data(), message.size()) < 0) {}
    }
    ::_exit(exit_status(ErrorCode::OutOfMemory, false));
  }
  default_terminate();
  std::abort();
}

// The handler is in place before any static object is made: the command
// line's library makes some, and memory can run out there already.
struct TerminateHandlerFromTheStart {
  TerminateHandlerFromTheStart() { default_terminate = std::set_terminate(terminate_without_memory); }
};
[[gnu::init_priority(101)]] TerminateHandlerFromTheStart terminate_handler_from_the_start;

}  // namespace

int run_program(const Program& program, int argc, char** argv) {
  running_profile = &program.profile;
  try {
    return run_command_line(program, argc, argv);
  } catch (const std::bad_alloc&) {
    // Memory ran out outside the run (which reports it on its screen):
    // before the screen was there, or while it was being put away.
    std::fprintf(stderr, "%s: Out of memory\n", std::string(program.profile.module_name).c_str());
    return exit_status(ErrorCode::OutOfMemory, false);
  }
}

}  // namespace kalmur
