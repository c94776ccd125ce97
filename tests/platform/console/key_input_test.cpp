// Prompted input and key waits.
#include "platform/console/key_input.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "platform/system/break_request.h"
#include "tests/platform/console/console_rig.h"
#include "tests/support/test_run.h"

namespace kalmur::testing {
namespace {

// The reply "a,b" is refused, so "Redo from start" takes row 2 and the prompt is asked again on
// row 3; "FILE TO PLOT? " is 14 cells, so the good reply starts at column 15, and the cursor ends
// at the start of row 4.
TEST(KeyInputPrompt, RedoFromStartThenAGoodAnswer) {
  ConsoleRig rig(kalmur_profile(), "a,b\ngood\n");
  EXPECT_EQ(rig.console.keys.prompted_input("FILE TO PLOT"), "good");
  EXPECT_EQ(trimmed_row(rig.console.text, 1), "FILE TO PLOT? a,b");
  EXPECT_EQ(trimmed_row(rig.console.text, 2), "Redo from start");
  EXPECT_EQ(trimmed_row(rig.console.text, 3), "FILE TO PLOT? good");
  EXPECT_TRUE(cell_shows(rig.screen, 3, 15, 'g'));
  EXPECT_EQ(rig.console.text.cursor_row(), 4);
  EXPECT_EQ(rig.console.text.cursor_column(), 1);
}

// With nothing typed ahead, the display has no line to give, and the prompt fails instead of
// waiting.
TEST(KeyInputPrompt, EndedInputIsInputPastEndOfFile) {
  ConsoleRig rig(kalmur_profile(), "");
  EXPECT_EQ(error_of([&] { rig.console.keys.prompted_input("FILE TO PLOT"); }), ErrorCode::InputPastEndOfFile);
}

// Ctrl-C interrupts the read: the display gives no line, the break request is set.
TEST(KeyInputPrompt, BreakEndsThePromptInBothPrograms) {
  class InterruptedDisplay : public RecordingDisplay {
   public:
    std::optional<std::string> read_line(const Screen&, const std::function<void(std::string_view)>&) override {
      request_break();
      return std::nullopt;
    }
  };
  // The break request is cleared after each profile so that neither the next pass nor a later test
  // starts with it pending.
  for (const Profile* profile : {&kalmur_profile(), &kalmur1_profile()}) {
    Screen screen;
    InterruptedDisplay display;
    ScreenFile screen_file{std::nullopt};
    Console console(*profile, screen, display, screen_file);
    EXPECT_EQ(error_of([&] { console.keys.prompted_input("FILE TO PLOT"); }), ErrorCode::Break) << profile->module_name;
    clear_break_request();
  }
}

// The echo draws the reply after the prompt; a shorter echo (a deleted
// character) blanks what it no longer covers.
TEST(KeyInputPrompt, EchoRedrawsTheTypedText) {
  // Each echo call carries the whole reply so far: after "X? " (3 cells), "abc" fills columns 4 to
  // 6, then "ab" must leave column 6 blank.
  class EditingDisplay : public RecordingDisplay {
   public:
    std::optional<std::string> read_line(const Screen&, const std::function<void(std::string_view)>& echo) override {
      echo("abc");
      echo("ab");
      return "ab";
    }
  };
  Screen screen;
  EditingDisplay display;
  ScreenFile screen_file{std::nullopt};
  Console console(kalmur_profile(), screen, display, screen_file);
  EXPECT_EQ(console.keys.prompted_input("X"), "ab");
  EXPECT_EQ(trimmed_row(console.text, 1), "X? ab");
  EXPECT_TRUE(cell_shows(screen, 1, 5, 'b'));
  EXPECT_TRUE(cell_shows(screen, 1, 6, ' '));
}

// The typed "k" is already pending, so no flush or wait event is recorded.
TEST(KeyInputWaitKey, APendingKeyNeedsNoWait) {
  ConsoleRig rig(kalmur_profile(), "k");
  EXPECT_EQ(rig.console.keys.wait_key(), 'k');
  EXPECT_TRUE(rig.display.events.empty());
}

// Clearing key_pending forces a real wait, and on_wait raises the break during that wait.
TEST(KeyInputWaitKey, BreakWhileWaitingEndsKalmurButIsAKeyInKalmur1) {
  {
    ConsoleRig rig(kalmur_profile());
    rig.display.key_pending = false;
    rig.display.on_wait = request_break;
    EXPECT_EQ(error_of([&] { rig.console.keys.wait_key(); }), ErrorCode::Break);
    clear_break_request();
  }
  {
    // Here the same break ends no run: wait_key returns normally and the request is consumed, so
    // nothing needs clearing afterwards.
    ConsoleRig rig(kalmur1_profile());
    rig.display.key_pending = false;
    rig.display.on_wait = request_break;
    EXPECT_EQ(error_of([&] { rig.console.keys.wait_key(); }), std::nullopt);
    EXPECT_FALSE(break_requested());
  }
}

}  // namespace
}  // namespace kalmur::testing
