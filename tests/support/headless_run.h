// A run that nobody watches: an in-memory screen, a scripted keyboard and
// the screen saved only where asked. The tests, the benchmarks and the
// fuzzers run the main sequence, or single phases, on it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "driver/run_state.h"
#include "platform/console/console.h"
#include "platform/display/scripted_display.h"
#include "platform/files/screen_file.h"
#include "programs/program.h"

namespace kalmur {

struct HeadlessRun {
  // `typed` is everything the keyboard gives, lines ending in '\n'; `png`
  // is where the screen is saved, if anywhere (silently).
  // `frames`: whether the display has a frame due at every chance.
  explicit HeadlessRun(const Program& program = kalmur_program(), std::string typed = {},
                       std::optional<std::string> png = std::nullopt, Frames frames = Frames::Always)
      : frames(frames),
        display(std::move(typed), frames),
        screen_file(std::move(png), [](std::string_view) {}),
        console(program.profile, screen, display, screen_file),
        state(program.profile, program.rules, console) {
    state.settings = make_fixed_settings();
  }

  // Ready for another run of the same program, as a new headless run is,
  // without allocating its screen and tables again.
  void start_again(std::string typed = {}) {
    static const Screen fresh_screen;
    screen = fresh_screen;
    display = ScriptedDisplay(std::move(typed), frames);
    console.start_again();
    state.start_again();
    state.settings = make_fixed_settings();
  }

  Frames frames;
  Screen screen;
  ScriptedDisplay display;
  ScreenFile screen_file;
  Console console;
  RunState state;
};

}  // namespace kalmur
