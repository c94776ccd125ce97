// A program's whole life: the display chosen from the environment, the
// main sequence, the report and the exit status.
//
// Environment:
//   KALMUR_DISPLAY  "none": the terminal only; "window": a window even
//                   without DISPLAY or WAYLAND_DISPLAY; otherwise a window
//                   where there is a desktop session.
//   KALMUR_SCREEN   where the screen is saved as a PNG. Headless runs save
//                   to the profile's file in the current folder without it.
#include "programs/run_program.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "driver/main_sequence.h"
#include "driver/run_state.h"
#include "platform/break_request.h"
#include "platform/console.h"
#include "platform/screen.h"
#include "platform/screen_file.h"
#include "platform/terminal_display.h"
#include "platform/window_display.h"

namespace kalmur {

namespace {

// A run whose last screen could not be saved ends with this status instead
// of 0 (stop) or 1 (error): headless, the PNG is all the run leaves.
constexpr int unsaved_screen_status = 3;

std::optional<std::string_view> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string_view(value);
}

bool window_wanted() {
  std::optional<std::string_view> choice = environment("KALMUR_DISPLAY");
  if (choice == "none") return false;
  if (choice == "window") return true;
  return environment("DISPLAY") || environment("WAYLAND_DISPLAY");
}

// The display and, when it is the terminal, the terminal display itself.
struct DisplayChoice {
  std::unique_ptr<Display> display;
  TerminalDisplay* terminal = nullptr;
};

DisplayChoice choose_display(const Profile& profile) {
  DisplayChoice choice;
  if (window_wanted()) choice.display = make_window_display(profile);
  if (!choice.display) {
    auto terminal = std::make_unique<TerminalDisplay>();
    choice.terminal = terminal.get();
    choice.display = std::move(terminal);
  }
  return choice;
}

std::optional<std::string> screen_file_path(const Profile& profile, bool headless) {
  if (std::optional<std::string_view> path = environment("KALMUR_SCREEN")) return std::string(*path);
  if (headless) return std::string(profile.default_screen_file);
  return std::nullopt;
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

// The run itself; its status before an ending signal has its say.
int run_with_display(const Program& program) {
  const Profile& profile = program.profile;
  DisplayChoice choice = choose_display(profile);
  bool headless = choice.terminal != nullptr;
  ScreenFile screen_file(screen_file_path(profile, headless), notice_for(profile, choice.terminal));
  auto screen = std::make_unique<Screen>();
  Console console(profile, *screen, *choice.display, screen_file);
  auto state = std::make_unique<RunState>(profile, program.rules, console);
  int status = run_and_report(*state);
  choice.display->run_ended(*screen);
  if (screen_file.last_save_failed() && status < unsaved_screen_status) {
    std::fprintf(stderr, "%s: the screen at the end of the run is not in %s\n",
                 std::string(profile.module_name).c_str(), screen_file.path()->c_str());
    status = unsaved_screen_status;
  }
  return status;
}

}  // namespace

int run_program(const Program& program) {
  install_ending_signal_handlers();
  const int status = run_with_display(program);
  if (ending_signal() == 0) return status;
  // The report is told and the display is gone, giving the terminal its
  // settings back: the process now ends by the signal, as whoever sent it
  // expects.
  std::fflush(nullptr);
  return end_by_ending_signal();
}

}  // namespace kalmur
