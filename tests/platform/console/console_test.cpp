// The console's pieces together: when the screen is saved as the run waits
// and reports, and the display lost for all of them at once.
#include "platform/console/console.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "tests/platform/console/console_rig.h"
#include "tests/support/test_run.h"

namespace kalmur::testing {
namespace {

// Saving at the end, the console saves nothing on its own, neither while
// the run waits nor at its report: only the run's ending tells whether its
// screen may replace what the file holds. Saving at every wait, the screen
// is in the file before each wait: the question, the picture, the report.
TEST(ConsoleSaves, AtEveryWaitOrOnlyAtTheEnd) {
  const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / "console_saves.png";
  struct Case {
    const char* name;
    std::function<void(ConsoleRig&)> step;
    bool saved_at_every_wait;  // the file is there after the step
    bool waits_for_a_key;      // and was there before the key was waited for
  };
  const Case cases[] = {
      {"a reply typed ahead", [](ConsoleRig& rig) { rig.console.keys.prompted_input("FILE TO PLOT"); }, false, false},
      {"a reply waited for",
       [](ConsoleRig& rig) {
         rig.display.typed_ahead = false;
         rig.console.keys.prompted_input("FILE TO PLOT");
       },
       true, false},
      {"a key waited for",
       [](ConsoleRig& rig) {
         rig.display.key_pending = false;
         rig.console.keys.wait_key();
       },
       true, true},
      {"the stop report", [](ConsoleRig& rig) { rig.console.report.end_run(ErrorCode::Break, true, {}); }, true, true},
      {"an error report", [](ConsoleRig& rig) { rig.console.report.end_run(ErrorCode::Overflow, false, {5, 3}); }, true,
       true},
  };
  for (ScreenSaving::When saves : {ScreenSaving::When::AtTheEnd, ScreenSaving::When::AtEveryWait}) {
    const bool every_wait = saves == ScreenSaving::When::AtEveryWait;
    for (const Case& c : cases) {
      std::filesystem::remove(path);
      ConsoleRig rig(kalmur_profile(), "x\n", path.string());
      rig.console.saving.set_when(saves);
      bool saved_while_waiting = false;
      rig.display.on_wait = [&] { saved_while_waiting = std::filesystem::exists(path); };
      c.step(rig);
      EXPECT_EQ(saved_while_waiting, every_wait && c.waits_for_a_key) << c.name << " " << every_wait;
      EXPECT_EQ(std::filesystem::exists(path), every_wait && c.saved_at_every_wait) << c.name << " " << every_wait;
    }
  }
  std::filesystem::remove(path);
}

// Every piece reaches the display through the one link: once it is lost,
// no line is told and no frame shown, a key wait is answered with Enter at
// once (not by the key typed ahead), and a prompt finds the input ended.
TEST(ConsoleLoseDisplay, EveryPieceFallsSilent) {
  struct Case {
    const char* name;
    std::function<void(Console&)> step;
    std::optional<ErrorCode> error;
  };
  const Case cases[] = {
      {"text", [](Console& c) { c.text.print("x"); c.text.present(); c.text.clear_screen(); }, std::nullopt},
      {"key wait", [](Console& c) { EXPECT_EQ(c.keys.wait_key(), key_enter); }, std::nullopt},
      {"prompt", [](Console& c) { c.keys.prompted_input("FILE TO PLOT"); }, ErrorCode::InputPastEndOfFile},
      {"report", [](Console& c) { c.report.end_run(ErrorCode::Overflow, false, {}); }, std::nullopt},
  };
  for (const Case& c : cases) {
    ConsoleRig rig(kalmur_profile(), "typed\n");
    rig.console.lose_display();
    EXPECT_EQ(error_of([&] { c.step(rig.console); }), c.error) << c.name;
    EXPECT_TRUE(rig.display.lines.empty()) << c.name;
    EXPECT_TRUE(rig.display.events.empty()) << c.name;
    EXPECT_EQ(rig.display.frames(), 0) << c.name;
  }
}


}  // namespace
}  // namespace kalmur::testing
