// A program's whole life: the command line, the display chosen from it and
// the environment, the main sequence, the report and the exit status.
//
// Environment:
//   KALMUR_DISPLAY  "none": the terminal only; "window": a window even
//                   without DISPLAY or WAYLAND_DISPLAY; otherwise a window
//                   where there is a desktop session.
//   KALMUR_SCREEN   where the screen is saved as a PNG, unless -o names a
//                   file. Headless runs without either save in the current
//                   folder: to FILE's name with .png, or the profile's file.
#include "programs/run_program.h"

#include <sys/stat.h>
#include <errno.h>  // program_invocation_short_name
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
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
#include "platform/display/terminal_display.h"
#include "platform/display/window_display.h"
#include "programs/command_line.h"
#include "programs/figures_run.h"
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

// The display and, when it is the terminal, the terminal display itself.
struct DisplayChoice {
  std::unique_ptr<Display> display;
  TerminalDisplay* terminal = nullptr;
};

// A batch run never opens a window: nobody would see it before it closed.
DisplayChoice choose_display(const Profile& profile, const CommandLine& line) {
  DisplayChoice choice;
  if (!line.batch && window_wanted(profile)) choice.display = make_window_display(profile);
  if (!choice.display) {
    // Standard output taken by the picture, the screen's text goes to
    // standard error.
    const bool picture_on_output = line.output && names_standard_output(*line.output);
    auto terminal = std::make_unique<TerminalDisplay>(STDIN_FILENO, picture_on_output ? STDERR_FILENO : STDOUT_FILENO);
    terminal->set_key_wait_notice(std::string(profile.module_name) + ": waiting for a key (any key goes on)");
    terminal->set_program_name(profile.module_name);
    choice.terminal = terminal.get();
    choice.display = std::move(terminal);
  }
  choice.display = std::make_unique<PreparedAnswers>(std::move(choice.display), line.file,
                                                     line.batch ? KeyWaits::AnsweredAtOnce : KeyWaits::FromDisplay);
  return choice;
}

std::optional<std::string> screen_file_path(const Profile& profile, const CommandLine& line, bool headless) {
  if (line.output) return line.output;
  if (std::optional<std::string_view> path = environment("KALMUR_SCREEN")) return std::string(*path);
  if (!headless) return std::nullopt;
  if (line.file) return picture_name_for(*line.file);
  return std::string(profile.default_screen_file);
}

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
  StandardErrorNotices(const Program& program, const KeyInput& keys, ScreenFile::Notice tell,
                       std::string view_given)
      : program_(program), profile_(program.profile), keys_(keys), tell_(std::move(tell)),
        view_given_(std::move(view_given)) {}
  void file_opened() override { file_opened_ = true; }
  void file_read(const Reading& reading) override {
    tell(reading_notices(reading, keys_.last_reply(), look()));
    tell(file_notices(look(), keys_.last_reply(), LineEnds::Told));
    file_told_ = true;
  }
  void failed(ErrorCode code, const Place& place) override {
    tell(failure_notices(profile_, code, place, keys_.last_reply(), view_given_));
    // Out of memory, the file is not looked at: that needs memory too.
    if (code == ErrorCode::Break || code == ErrorCode::OutOfMemory) return;
    tell(failure_hints(code, look(), keys_.last_reply(), program_.largest_fitting_level_db));
    if (!file_told_) tell(file_notices(look(), keys_.last_reply(), LineEnds::Untold));
    file_told_ = true;
  }
  // The screen shows the run's work on the pattern file.
  bool file_was_opened() const { return file_opened_; }
  void tell(const std::string& line) const { tell_(line); }

 private:
  void tell(const std::vector<std::string>& lines) const {
    for (const std::string& line : lines) tell_(line);
  }
  // The file named at the prompt, looked at once.
  const FileLook& look() {
    if (!look_) look_ = keys_.last_reply().empty() ? FileLook{} : look_at_file(keys_.last_reply());
    return *look_;
  }

  const Program& program_;
  const Profile& profile_;
  const KeyInput& keys_;
  ScreenFile::Notice tell_;
  std::string view_given_;  // --view as typed, empty without it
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
// it stopped.
void save_by_ending(ScreenSaving& saving, const std::string& path, const StandardErrorNotices& notices, int status) {
  if (status == 0) {
    saving.save(ScreenFile::Announce::Picture);
  } else if (!names_standard_output(path) && file_stands(path)) {
    notices.tell(path + " is left as it was: the run ended without its picture");
  } else if (notices.file_was_opened()) {
    saving.save(ScreenFile::Announce::Screen);
  }
}

// The screen's last save, what waits for the end (the picture for standard
// output), and the status they leave.
int save_at_the_end(const Profile& profile, ScreenSaving& saving, ScreenFile& screen_file,
                    const StandardErrorNotices& notices, int status) {
  const std::optional<std::string>& path = screen_file.path();
  if (path && saving.when() == ScreenSaving::When::AtTheEnd) save_by_ending(saving, *path, notices, status);
  screen_file.finish();
  return status_after_save(profile, screen_file, status);
}

// A run that read the file to its end and stopped, but drew no patch, did
// not do what it was asked: the reading's notices said why.
int status_of_picture(const RunState& state, int status) {
  if (status == 0 && nothing_drawn(state.reading)) return nothing_drawn_status;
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

// The run itself; its status before an ending signal has its say.
int run_with_display(const Program& program, const CommandLine& line) {
  const Profile& profile = program.profile;
  DisplayChoice choice = choose_display(profile, line);
  bool headless = choice.terminal != nullptr;
  ScreenFile::Notice tell = notice_for(profile, choice.terminal);
  ScreenFile screen_file(screen_file_path(profile, line, headless), tell);
  if (line.sync) screen_file.set_sync(Sync::ToDisk);
  auto screen = std::make_unique<Screen>();
  Console console(profile, *screen, *choice.display, screen_file);
  console.saving.set_when(screen_saves(screen_file, headless));
  auto state = std::make_unique<RunState>(profile, program.rules, console);
  StandardErrorNotices notices(program, console.keys, tell, line.view_given.value_or(""));
  RunOptions options;
  options.notices = &notices;
  options.view = line.view;
  options.scale = line.scale;
  options.shading = line.shade ? Shading::Ramp : Shading::Flat;
  on_display_lost([&] { end_without_display(*state, notices, screen_file); });
  const int reported = status_of_picture(*state, run_and_report(*state, std::move(options)));
  int status = save_at_the_end(profile, console.saving, screen_file, notices, reported);
  // The report is told: a loss from now on (the last frame, the window
  // closing) only ends the run as it was going to end.
  on_display_lost([status] { end_process(status); });
  choice.display->run_ended(*screen);
  return status;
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
  CommandLine line = parse_command_line(arguments_of(argc, argv), name);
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
    return print_figures(program, *line.file, line.title, line.json ? FiguresFormat::Json : FiguresFormat::Text);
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
