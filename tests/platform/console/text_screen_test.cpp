// Text on the graphics screen, on its own: printing, the cursor, wrap and
// scroll, and the lines the display hears of.
#include "platform/console/text_screen.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "tests/platform/console/console_rig.h"
#include "tests/support/test_run.h"

namespace kalmur::testing {
namespace {

TEST(TextScreenPrint, IntegerFormats) {
  struct Case {
    std::int16_t value;
    std::string text;
  };
  const Case cases[] = {{0, " 0 "}, {5, " 5 "}, {-5, "-5 "}, {32767, " 32767 "}, {-32768, "-32768 "}};
  for (const Case& c : cases) {
    TextRig rig;
    rig.text.locate(3, 10);
    rig.text.print_integer(c.value);
    EXPECT_EQ(trimmed_row(rig.text, 3), std::string(9, ' ') + c.text.substr(0, c.text.size() - 1)) << c.value;
    EXPECT_EQ(rig.text.row_text(3).substr(9 + c.text.size() - 1, 1), " ") << c.value;
    for (std::size_t i = 0; i < c.text.size(); ++i) {
      EXPECT_TRUE(cell_shows(rig.screen, 3, 10 + static_cast<int>(i), c.text[i])) << c.value << " cell " << i;
    }
    EXPECT_EQ(rig.text.cursor_row(), 4) << c.value;
    EXPECT_EQ(rig.text.cursor_column(), 1) << c.value;
  }
}

TEST(TextScreenPrint, GlyphOverwritesItsWholeCellOnly) {
  TextRig rig;
  rig.screen.filled_box(0, 0, 639, 479, 7);
  rig.text.locate(3, 5);
  rig.text.print("A ");
  EXPECT_TRUE(cell_shows(rig.screen, 3, 5, 'A'));
  EXPECT_TRUE(cell_shows(rig.screen, 3, 6, ' '));
  // The pixels around the two cells keep their colour.
  EXPECT_EQ(rig.screen.read_pixel(31, 32), 7);
  EXPECT_EQ(rig.screen.read_pixel(48, 32), 7);
  EXPECT_EQ(rig.screen.read_pixel(32, 31), 7);
  EXPECT_EQ(rig.screen.read_pixel(32, 48), 7);
  EXPECT_EQ(rig.text.cursor_row(), 3);
  EXPECT_EQ(rig.text.cursor_column(), 7);
}

// A counter printed again over itself draws only the cells that changed,
// yet every cell shows its character again after any drawing on the
// screen, by any operation, even one that leaves the same character.
TEST(TextScreenPrint, ReprintedCellsShowTheirCharacterAfterAnyDrawing) {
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
    TextRig rig;
    for (int count : {1234, 1235}) {
      rig.text.locate(2, 22);
      rig.text.print_integer(static_cast<std::int16_t>(count));
    }
    c.draw(rig.screen);
    rig.text.locate(2, 22);
    rig.text.print_integer(1235);
    const char* shown = " 1235 ";
    for (int k = 0; k < 6; ++k) EXPECT_TRUE(cell_shows(rig.screen, 2, 22 + k, shown[k])) << "cell " << 22 + k;
  }
}

TEST(TextScreenPrint, WrapsOnlyWhenACharacterFindsColumn81) {
  TextRig rig;
  rig.text.locate(1, 79);
  rig.text.print("ab");
  EXPECT_EQ(rig.text.cursor_row(), 1);
  EXPECT_EQ(rig.text.cursor_column(), 81);
  rig.text.print("c");
  EXPECT_EQ(rig.text.row_text(1).substr(78), "ab");
  EXPECT_TRUE(cell_shows(rig.screen, 2, 1, 'c'));
  EXPECT_EQ(rig.text.cursor_row(), 2);
  EXPECT_EQ(rig.text.cursor_column(), 2);
}

TEST(TextScreenPrint, LineBreakBelowRow30ScrollsOneTextRow) {
  TextRig rig;
  rig.text.print("top");
  rig.text.locate(2, 1);
  rig.text.print("second");
  rig.text.locate(30, 1);
  rig.text.print_integer(7);
  EXPECT_EQ(trimmed_row(rig.text, 1), "second");
  EXPECT_EQ(trimmed_row(rig.text, 29), " 7");
  EXPECT_TRUE(cell_shows(rig.screen, 29, 2, '7'));
  EXPECT_TRUE(cell_shows(rig.screen, 1, 1, 's'));
  for (int y = 464; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) ASSERT_EQ(rig.screen.read_pixel(x, y), 0) << x << "," << y;
  }
  EXPECT_EQ(rig.text.cursor_row(), 30);
  EXPECT_EQ(rig.text.cursor_column(), 1);
}

TEST(TextScreenLocate, AcceptsRows1To30AndColumns1To80) {
  struct Case {
    int row, column;
    bool accepted;
  };
  const Case cases[] = {{1, 1, true},   {30, 80, true}, {0, 1, false},  {31, 1, false},
                        {1, 0, false},  {1, 81, false}, {-1, 5, false}, {15, 40, true}};
  for (const Case& c : cases) {
    TextRig rig;
    std::optional<ErrorCode> error = error_of([&] { rig.text.locate(c.row, c.column); });
    EXPECT_EQ(error, c.accepted ? std::nullopt : std::optional(ErrorCode::IllegalFunctionCall))
        << c.row << "," << c.column;
    if (c.accepted) {
      EXPECT_EQ(rig.text.cursor_row() * 100 + rig.text.cursor_column(), c.row * 100 + c.column);
    }
  }
}

TEST(TextScreenClear, ClearsPixelsTextAndCursor) {
  TextRig rig;
  rig.text.locate(10, 10);
  rig.text.print("text");
  rig.text.clear_screen();
  EXPECT_EQ(rig.screen.read_pixel(76, 150), 0);
  EXPECT_TRUE(cell_shows(rig.screen, 10, 10, ' '));
  EXPECT_EQ(trimmed_row(rig.text, 10), "");
  EXPECT_EQ(rig.text.cursor_row(), 1);
  EXPECT_EQ(rig.text.cursor_column(), 1);
}

// The display hears the whole line, with the text that wrapped onto the
// next row, by the number of its first row.
TEST(TextScreenLines, AWrappedLineIsToldAsOne) {
  TextRig rig;
  rig.text.locate(5, 78);
  rig.text.print("wrapped");
  rig.text.present();
  ASSERT_FALSE(rig.display.lines.empty());
  auto [row, text] = rig.display.lines.back();
  EXPECT_EQ(text, std::string(77, ' ') + "wrapped");
  rig.text.locate(6, 10);
  rig.text.present();
  EXPECT_EQ(rig.display.lines.back().first, row);
}

// A row's first text is told at once; a counter printed after it again
// and again is told with its latest text at the next progress point, each
// changed line once and top to bottom, and before a key wait.
TEST(TextScreenLines, ChangedLinesAreToldOnceAtTheNextProgressPoint) {
  using Lines = std::vector<std::pair<int, std::string>>;
  ConsoleRig rig(kalmur_profile(), "k");
  rig.display.key_pending = false;
  rig.console.text.locate(1, 1);
  rig.console.text.print("Count:");
  ASSERT_EQ(rig.display.lines.size(), 1u);
  const int base = rig.display.lines.front().first - 1;
  for (std::int16_t n = 1; n <= 3; ++n) {
    rig.console.text.locate(1, 7);
    rig.console.text.print_integer(n);
  }
  EXPECT_EQ(rig.display.lines, (Lines{{base + 1, "Count:"}}));
  rig.console.text.present();
  rig.console.text.present();
  EXPECT_EQ(rig.display.lines, (Lines{{base + 1, "Count:"}, {base + 1, "Count: 3"}, {base + 2, ""}}));
  rig.console.text.locate(1, 7);
  rig.console.text.print_integer(4);
  rig.console.keys.wait_key();
  EXPECT_EQ(rig.display.lines.size(), 5u);
  EXPECT_EQ(rig.display.lines[3], (std::pair<int, std::string>{base + 1, "Count: 4"}));
}

// A display with no frame due hears nothing at a progress point: the
// changed text waits for the first point where one is due, or for a key
// wait, whichever comes first.
TEST(TextScreenLines, ChangesWaitForAFrameDue) {
  using Lines = std::vector<std::pair<int, std::string>>;
  ConsoleRig rig(kalmur_profile(), "k");
  rig.display.key_pending = false;
  rig.console.text.print("Count:");
  const Lines label = rig.display.lines;
  const int base = label.at(0).first - 1;
  rig.display.due = false;
  for (std::int16_t n = 1; n <= 2; ++n) {
    rig.console.text.locate(1, 7);
    rig.console.text.print_integer(n);
    rig.console.text.present();
  }
  EXPECT_EQ(rig.display.lines, label);
  EXPECT_EQ(rig.display.frames(), 0);
  rig.display.due = true;
  rig.console.text.present();
  EXPECT_EQ(rig.display.lines, (Lines{label[0], {base + 1, "Count: 2"}, {base + 2, ""}}));
  rig.display.due = false;
  rig.console.text.locate(1, 7);
  rig.console.text.print_integer(3);
  rig.console.keys.wait_key();
  EXPECT_EQ(rig.display.lines.at(3), (std::pair<int, std::string>{base + 1, "Count: 3"}));
}

}  // namespace
}  // namespace kalmur::testing
