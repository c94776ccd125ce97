// The console's text on the graphics screen: printing, the cursor, wrap
// and scroll, prompted input and key waits.
#include "platform/console/console.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "platform/system/break_request.h"
#include "tests/platform/console/console_rig.h"
#include "tests/support/test_run.h"

namespace kalmur::testing {
namespace {

TEST(ConsolePrint, IntegerFormats) {
  struct Case {
    std::int16_t value;
    std::string text;
  };
  const Case cases[] = {{0, " 0 "}, {5, " 5 "}, {-5, "-5 "}, {32767, " 32767 "}, {-32768, "-32768 "}};
  for (const Case& c : cases) {
    ConsoleRig rig;
    rig.console.locate(3, 10);
    rig.console.print_integer(c.value);
    EXPECT_EQ(trimmed_row(rig.console, 3), std::string(9, ' ') + c.text.substr(0, c.text.size() - 1)) << c.value;
    EXPECT_EQ(rig.console.row_text(3).substr(9 + c.text.size() - 1, 1), " ") << c.value;
    for (std::size_t i = 0; i < c.text.size(); ++i) {
      EXPECT_TRUE(cell_shows(rig.screen, 3, 10 + static_cast<int>(i), c.text[i])) << c.value << " cell " << i;
    }
    EXPECT_EQ(rig.console.cursor_row(), 4) << c.value;
    EXPECT_EQ(rig.console.cursor_column(), 1) << c.value;
  }
}

TEST(ConsolePrint, GlyphOverwritesItsWholeCellOnly) {
  ConsoleRig rig;
  rig.screen.filled_box(0, 0, 639, 479, 7);
  rig.console.locate(3, 5);
  rig.console.print("A ");
  EXPECT_TRUE(cell_shows(rig.screen, 3, 5, 'A'));
  EXPECT_TRUE(cell_shows(rig.screen, 3, 6, ' '));
  // The pixels around the two cells keep their colour.
  EXPECT_EQ(rig.screen.read_pixel(31, 32), 7);
  EXPECT_EQ(rig.screen.read_pixel(48, 32), 7);
  EXPECT_EQ(rig.screen.read_pixel(32, 31), 7);
  EXPECT_EQ(rig.screen.read_pixel(32, 48), 7);
  EXPECT_EQ(rig.console.cursor_row(), 3);
  EXPECT_EQ(rig.console.cursor_column(), 7);
}

// A counter printed again over itself draws only the cells that changed,
// yet every cell shows its character again after any drawing on the
// screen, by any operation, even one that leaves the same character.
TEST(ConsolePrint, ReprintedCellsShowTheirCharacterAfterAnyDrawing) {
  struct Case { const char* name; void (*draw)(Screen&); };
  const Case cases[] = {
      {"box", [](Screen& s) { s.filled_box(170, 16, 200, 31, 9); }},
      {"line", [](Screen& s) { s.line(168, 20, 200, 20, 9); }},
      {"pixel", [](Screen& s) { s.set_pixel(172, 20, 9); }},
      {"fill", [](Screen& s) { s.flood_fill(170, 16, 9, 15); }},
      {"raw row", [](Screen& s) { s.row(20)[172] = 9; }},
      {"assignment", [](Screen& s) { Screen other = s; other.set_pixel(172, 20, 9); s = other; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleRig rig;
    for (int count : {1234, 1235}) {
      rig.console.locate(2, 22);
      rig.console.print_integer(static_cast<std::int16_t>(count));
    }
    c.draw(rig.screen);
    rig.console.locate(2, 22);
    rig.console.print_integer(1235);
    const char* shown = " 1235 ";
    for (int k = 0; k < 6; ++k) EXPECT_TRUE(cell_shows(rig.screen, 2, 22 + k, shown[k])) << "cell " << 22 + k;
  }
}

TEST(ConsolePrint, WrapsOnlyWhenACharacterFindsColumn81) {
  ConsoleRig rig;
  rig.console.locate(1, 79);
  rig.console.print("ab");
  EXPECT_EQ(rig.console.cursor_row(), 1);
  EXPECT_EQ(rig.console.cursor_column(), 81);
  rig.console.print("c");
  EXPECT_EQ(rig.console.row_text(1).substr(78), "ab");
  EXPECT_TRUE(cell_shows(rig.screen, 2, 1, 'c'));
  EXPECT_EQ(rig.console.cursor_row(), 2);
  EXPECT_EQ(rig.console.cursor_column(), 2);
}

TEST(ConsolePrint, LineBreakBelowRow30ScrollsOneTextRow) {
  ConsoleRig rig;
  rig.console.print("top");
  rig.console.locate(2, 1);
  rig.console.print("second");
  rig.console.locate(30, 1);
  rig.console.print_integer(7);
  EXPECT_EQ(trimmed_row(rig.console, 1), "second");
  EXPECT_EQ(trimmed_row(rig.console, 29), " 7");
  EXPECT_TRUE(cell_shows(rig.screen, 29, 2, '7'));
  EXPECT_TRUE(cell_shows(rig.screen, 1, 1, 's'));
  for (int y = 464; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) ASSERT_EQ(rig.screen.read_pixel(x, y), 0) << x << "," << y;
  }
  EXPECT_EQ(rig.console.cursor_row(), 30);
  EXPECT_EQ(rig.console.cursor_column(), 1);
}

TEST(ConsoleLocate, AcceptsRows1To30AndColumns1To80) {
  struct Case {
    int row, column;
    bool accepted;
  };
  const Case cases[] = {{1, 1, true},   {30, 80, true}, {0, 1, false},  {31, 1, false},
                        {1, 0, false},  {1, 81, false}, {-1, 5, false}, {15, 40, true}};
  for (const Case& c : cases) {
    ConsoleRig rig;
    std::optional<ErrorCode> error = error_of([&] { rig.console.locate(c.row, c.column); });
    EXPECT_EQ(error, c.accepted ? std::nullopt : std::optional(ErrorCode::IllegalFunctionCall))
        << c.row << "," << c.column;
    if (c.accepted) {
      EXPECT_EQ(rig.console.cursor_row() * 100 + rig.console.cursor_column(), c.row * 100 + c.column);
    }
  }
}

TEST(ConsoleClear, ClearsPixelsTextAndCursor) {
  ConsoleRig rig;
  rig.console.locate(10, 10);
  rig.console.print("text");
  rig.console.clear_screen();
  EXPECT_EQ(rig.screen.read_pixel(76, 150), 0);
  EXPECT_TRUE(cell_shows(rig.screen, 10, 10, ' '));
  EXPECT_EQ(trimmed_row(rig.console, 10), "");
  EXPECT_EQ(rig.console.cursor_row(), 1);
  EXPECT_EQ(rig.console.cursor_column(), 1);
}

TEST(ConsolePrompt, RedoFromStartThenAGoodAnswer) {
  ConsoleRig rig(kalmur_profile(), "a,b\ngood\n");
  EXPECT_EQ(rig.console.prompted_input("FILE TO PLOT"), "good");
  EXPECT_EQ(trimmed_row(rig.console, 1), "FILE TO PLOT? a,b");
  EXPECT_EQ(trimmed_row(rig.console, 2), "Redo from start");
  EXPECT_EQ(trimmed_row(rig.console, 3), "FILE TO PLOT? good");
  EXPECT_TRUE(cell_shows(rig.screen, 3, 15, 'g'));
  EXPECT_EQ(rig.console.cursor_row(), 4);
  EXPECT_EQ(rig.console.cursor_column(), 1);
}

TEST(ConsolePrompt, EndedInputIsInputPastEndOfFile) {
  ConsoleRig rig(kalmur_profile(), "");
  EXPECT_EQ(error_of([&] { rig.console.prompted_input("FILE TO PLOT"); }), ErrorCode::InputPastEndOfFile);
}

// Ctrl-C interrupts the read: the display gives no line, the break request is set.
TEST(ConsolePrompt, BreakEndsThePromptInBothPrograms) {
  class InterruptedDisplay : public RecordingDisplay {
   public:
    std::optional<std::string> read_line(const Screen&, const std::function<void(std::string_view)>&) override {
      request_break();
      return std::nullopt;
    }
  };
  for (const Profile* profile : {&kalmur_profile(), &kalmur1_profile()}) {
    Screen screen;
    InterruptedDisplay display;
    ScreenFile screen_file{std::nullopt};
    Console console(*profile, screen, display, screen_file);
    EXPECT_EQ(error_of([&] { console.prompted_input("FILE TO PLOT"); }), ErrorCode::Break) << profile->module_name;
    clear_break_request();
  }
}

// The echo draws the reply after the prompt; a shorter echo (a deleted
// character) blanks what it no longer covers.
TEST(ConsolePrompt, EchoRedrawsTheTypedText) {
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
  EXPECT_EQ(console.prompted_input("X"), "ab");
  EXPECT_EQ(trimmed_row(console, 1), "X? ab");
  EXPECT_TRUE(cell_shows(screen, 1, 5, 'b'));
  EXPECT_TRUE(cell_shows(screen, 1, 6, ' '));
}

TEST(ConsoleWaitKey, APendingKeyNeedsNoWait) {
  ConsoleRig rig(kalmur_profile(), "k");
  EXPECT_EQ(rig.console.wait_key(), 'k');
  EXPECT_TRUE(rig.display.events.empty());
}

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
      {"a reply typed ahead", [](ConsoleRig& rig) { rig.console.prompted_input("FILE TO PLOT"); }, false, false},
      {"a reply waited for",
       [](ConsoleRig& rig) {
         rig.display.typed_ahead = false;
         rig.console.prompted_input("FILE TO PLOT");
       },
       true, false},
      {"a key waited for",
       [](ConsoleRig& rig) {
         rig.display.key_pending = false;
         rig.console.wait_key();
       },
       true, true},
      {"the stop report", [](ConsoleRig& rig) { rig.console.end_run(ErrorCode::Break, true, {}); }, true, true},
      {"an error report", [](ConsoleRig& rig) { rig.console.end_run(ErrorCode::Overflow, false, {5, 3}); }, true,
       true},
  };
  for (Console::ScreenSaves saves : {Console::ScreenSaves::AtTheEnd, Console::ScreenSaves::AtEveryWait}) {
    const bool every_wait = saves == Console::ScreenSaves::AtEveryWait;
    for (const Case& c : cases) {
      std::filesystem::remove(path);
      ConsoleRig rig(kalmur_profile(), "x\n", path.string());
      rig.console.set_screen_saves(saves);
      bool saved_while_waiting = false;
      rig.display.on_wait = [&] { saved_while_waiting = std::filesystem::exists(path); };
      c.step(rig);
      EXPECT_EQ(saved_while_waiting, every_wait && c.waits_for_a_key) << c.name << " " << every_wait;
      EXPECT_EQ(std::filesystem::exists(path), every_wait && c.saved_at_every_wait) << c.name << " " << every_wait;
    }
  }
  std::filesystem::remove(path);
}

TEST(ConsoleWaitKey, BreakWhileWaitingEndsKalmurButIsAKeyInKalmur1) {
  {
    ConsoleRig rig(kalmur_profile());
    rig.display.key_pending = false;
    rig.display.on_wait = request_break;
    EXPECT_EQ(error_of([&] { rig.console.wait_key(); }), ErrorCode::Break);
    clear_break_request();
  }
  {
    ConsoleRig rig(kalmur1_profile());
    rig.display.key_pending = false;
    rig.display.on_wait = request_break;
    EXPECT_EQ(error_of([&] { rig.console.wait_key(); }), std::nullopt);
    EXPECT_FALSE(break_requested());
  }
}

// The display hears the whole line, with the text that wrapped onto the
// next row, by the number of its first row.
TEST(ConsoleLines, AWrappedLineIsToldAsOne) {
  ConsoleRig rig;
  rig.console.locate(5, 78);
  rig.console.print("wrapped");
  rig.console.present();
  ASSERT_FALSE(rig.display.lines.empty());
  auto [row, text] = rig.display.lines.back();
  EXPECT_EQ(text, std::string(77, ' ') + "wrapped");
  rig.console.locate(6, 10);
  rig.console.present();
  EXPECT_EQ(rig.display.lines.back().first, row);
}

// A row's first text is told at once; a counter printed after it again
// and again is told with its latest text at the next progress point, each
// changed line once and top to bottom, and before a key wait.
TEST(ConsoleLines, ChangedLinesAreToldOnceAtTheNextProgressPoint) {
  using Lines = std::vector<std::pair<int, std::string>>;
  ConsoleRig rig(kalmur_profile(), "k");
  rig.display.key_pending = false;
  rig.console.locate(1, 1);
  rig.console.print("Count:");
  ASSERT_EQ(rig.display.lines.size(), 1u);
  const int base = rig.display.lines.front().first - 1;
  for (std::int16_t n = 1; n <= 3; ++n) {
    rig.console.locate(1, 7);
    rig.console.print_integer(n);
  }
  EXPECT_EQ(rig.display.lines, (Lines{{base + 1, "Count:"}}));
  rig.console.present();
  rig.console.present();
  EXPECT_EQ(rig.display.lines, (Lines{{base + 1, "Count:"}, {base + 1, "Count: 3"}, {base + 2, ""}}));
  rig.console.locate(1, 7);
  rig.console.print_integer(4);
  rig.console.wait_key();
  EXPECT_EQ(rig.display.lines.size(), 5u);
  EXPECT_EQ(rig.display.lines[3], (std::pair<int, std::string>{base + 1, "Count: 4"}));
}

// A display with no frame due hears nothing at a progress point: the
// changed text waits for the first point where one is due, or for a key
// wait, whichever comes first.
TEST(ConsoleLines, ChangesWaitForAFrameDue) {
  using Lines = std::vector<std::pair<int, std::string>>;
  ConsoleRig rig(kalmur_profile(), "k");
  rig.display.key_pending = false;
  rig.console.print("Count:");
  const Lines label = rig.display.lines;
  const int base = label.at(0).first - 1;
  rig.display.due = false;
  for (std::int16_t n = 1; n <= 2; ++n) {
    rig.console.locate(1, 7);
    rig.console.print_integer(n);
    rig.console.present();
  }
  EXPECT_EQ(rig.display.lines, label);
  EXPECT_EQ(rig.display.frames(), 0);
  rig.display.due = true;
  rig.console.present();
  EXPECT_EQ(rig.display.lines, (Lines{label[0], {base + 1, "Count: 2"}, {base + 2, ""}}));
  rig.display.due = false;
  rig.console.locate(1, 7);
  rig.console.print_integer(3);
  rig.console.wait_key();
  EXPECT_EQ(rig.display.lines.at(3), (std::pair<int, std::string>{base + 1, "Count: 3"}));
}

}  // namespace
}  // namespace kalmur::testing
