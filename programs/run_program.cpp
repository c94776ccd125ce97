// A program's whole life: the command line, the display chosen from it and
// the environment, the run it asks for (one pattern file's, a batch's, an
// animation's or a comparison's), the exit status, and what is told when
// memory runs out before a run could tell it.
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
#include "platform/display/prepared_answers.h"
#include "platform/display/terminal_display.h"
#include "platform/display/window_display.h"
#include "platform/system/break_request.h"
#include "platform/system/failure.h"
#include "platform/system/heap.h"
#include "programs/animation_run.h"
#include "programs/batch_run.h"
#include "programs/command_line.h"
#include "programs/comparison_run.h"
#include "programs/figures_run.h"
#include "programs/memory_ending.h"
#include "programs/runs.h"

namespace kalmur {

namespace {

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

// The run, or the batch, and its status before an ending signal has its
// say.
int run_with_display(const Program& program, const CommandLine& line) {
  const bool batch = line.files.size() > 1 && !line.compare;
  if (batch && line.output) {
    if (std::optional<int> status = refused_picture_folder(program.profile, *line.output)) return *status;
  }
  Runs runs(program, line, choose_display(program.profile, line));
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

const Profile* running_profile = nullptr;

// Before main the program is known by the name it was started with.
std::string_view name_at_the_ending() {
  return running_profile ? running_profile->module_name : std::string_view(program_invocation_short_name);
}

// In place before any static object is made: memory can run out there
// already.
struct MemoryEndingFromTheStart {
  MemoryEndingFromTheStart() {
    end_without_memory_as({name_at_the_ending, ": Out of memory\n", exit_status(ErrorCode::OutOfMemory, false)});
  }
};
[[gnu::init_priority(101)]] MemoryEndingFromTheStart memory_ending_from_the_start;

}  // namespace

int run_program(const Program& program, int argc, char** argv) {
  running_profile = &program.profile;
  keep_freed_memory_for_reuse();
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
