// A headless run for tests: a screen, a scripted keyboard, no PNG, and the
// run state of either program.
#pragma once

#include <optional>
#include <string>

#include "driver/run_state.h"
#include "platform/console.h"
#include "platform/scripted_display.h"
#include "platform/screen_file.h"

namespace kalmur::testing {

struct TestRun {
  explicit TestRun(const Profile& profile = kalmur_profile(), std::string typed = {})
      : display(std::move(typed)), console(profile, screen, display, screen_file), state(profile, console) {
    state.settings = make_fixed_settings();
    state.points.x[point_capacity] = sentinel_depth;
  }

  Screen screen;
  ScriptedDisplay display;
  ScreenFile screen_file{std::nullopt};
  Console console;
  RunState state;
};

// The error a call ends with, or nothing when it ends normally.
template <class Action>
std::optional<ErrorCode> error_of(Action&& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.code();
  }
  return std::nullopt;
}

}  // namespace kalmur::testing
