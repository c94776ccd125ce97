// The run engine: one pattern file's run on what the process's runs share,
// from a fresh start to its saved picture. Here too what the run tells
// besides the screen, as lines on standard error, and the screen's last
// save, which decides from how the run ended whether a picture is saved,
// the screen as the run left it, or nothing, and the status that leaves.
#include "programs/runs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/main_sequence.h"
#include "geometry/level_scale.h"
#include "platform/display/display_loss.h"
#include "platform/display/prepared_answers.h"
#include "platform/display/terminal_display.h"
#include "platform/files/gif_file.h"
#include "platform/files/text_file.h"
#include "platform/system/break_request.h"
#include "programs/comparison.h"
#include "programs/file_look.h"
#include "programs/run_notices.h"
#include "render/palette.h"
#include "render/polar_plot.h"

namespace kalmur {

namespace {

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

}  // namespace

PictureLabels::Choice labels_choice(const CommandLine& line) {
  PictureLabels::Choice choice;
  choice.caption = line.caption || line.animation || line.compare;
  choice.scale_name = scale_name(line.scale);
  choice.text_attribute = line.polar ? polar_text_attribute : scratch_attribute;
  if (line.shade && !line.polar) choice.bands = colour_bands(line.scale);
  return choice;
}

Runs::Runs(const Program& program, const CommandLine& line, DisplayChoice choice)
    : program_(program),
      line_(line),
      choice_(std::move(choice)),
      tell_(notice_for(program.profile, choice_.terminal)),
      screen_file_(std::nullopt),
      screen_(std::make_unique<Screen>()),
      console_(program.profile, *screen_, *choice_.display, screen_file_),
      state_(std::make_unique<RunState>(program.profile, program.rules, console_)) {}

int Runs::run(const FileRun& file) {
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
  state.blank_points();
  int status = save_at_the_end(program_.profile, console_.saving, screen_file_, notices, reported);
  // The report is told: a loss from now on (the last frame, the window
  // closing) only ends the run as it was going to end.
  on_display_lost([status] { end_process(status); });
  choice_.display->run_ended(*screen_);
  return status;
}

void Runs::start_again(const FileRun& file) {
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
  screen_file_.work_in(state_->png_workspace);
  if (line_.sync) screen_file_.set_sync(Sync::ToDisk);
  console_.saving.set_when(screen_saves(screen_file_, headless()));
}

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

int run_file(Runs& runs, const CommandLine& line, const std::optional<std::string>& file,
             std::optional<std::string> picture) {
  FileRun run;
  run.picture = std::move(picture);
  return run_file(runs, line, file, std::move(run));
}

}  // namespace kalmur
