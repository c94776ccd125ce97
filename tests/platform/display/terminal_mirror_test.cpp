// The console's text as terminal lines: what a whole run writes, the
// throttled progress counter, and the rewrites on a terminal and a stream.
#include "platform/display/terminal_mirror.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "platform/console/console.h"
#include "tests/platform/console/console_rig.h"

namespace kalmur::testing {
namespace {

// A scripted display whose text rows go to a mirror writing into a string.
class MirroredDisplay : public RecordingDisplay {
 public:
  MirroredDisplay(std::string typed, MirrorOutput kind)
      : RecordingDisplay(std::move(typed)), mirror([this](std::string_view text) { output += text; }, kind) {}
  void text_row_changed(int row, std::string_view text) override { mirror.row_changed(row, text); }

  std::string output;
  TerminalMirror mirror;
};

struct MirrorRig {
  explicit MirrorRig(const Profile& profile = kalmur_profile(), std::string typed = {},
                     MirrorOutput kind = MirrorOutput::Stream)
      : display(std::move(typed), kind), console(profile, screen, display, screen_file) {}
  Screen screen;
  MirroredDisplay display;
  ScreenFile screen_file{std::nullopt};
  Console console;
};

TEST(TerminalMirror, AFailedOpenShowsThePromptAndTheReportAsOnTheScreen) {
  MirrorRig rig(kalmur_profile(), "no/such/file\n");
  rig.console.text.clear_screen();
  rig.console.keys.prompted_input("FILE TO PLOT");
  rig.console.report.end_run(ErrorCode::FileNotFound, false, {5, 0});
  rig.display.mirror.finish();
  EXPECT_EQ(rig.display.output,
            "FILE TO PLOT? no/such/file\n"
            "\n"
            "File not found in line No line number in module kalmur   at address 0005:0000\n"
            "\n"
            "Hit any key to return to system\n");
}

// A whole run without failure, as the phases print: each counter on its
// own line, never one line per sample, and the stop report after one
// blank line whether or not the counters printed anything.
TEST(TerminalMirror, AWholeRunKeepsEachCounterOnItsOwnLine) {
  for (int points : {0, 3000}) {
    MirrorRig rig(kalmur1_profile(), "pattern.pat\n");
    Console& console = rig.console;
    console.keys.prompted_input("FILE TO PLOT");
    console.text.clear_screen();
    console.text.locate(1, 1);
    console.text.print("Reading point number:");
    for (int n = 1; n <= points; ++n) {
      console.text.locate(1, 22);
      console.text.print_integer(static_cast<std::int16_t>(n));
    }
    console.text.locate(2, 1);
    console.text.print("Sorting data point:");
    for (int n = 1; n <= points; ++n) {
      console.text.locate(2, 22);
      console.text.print_integer(static_cast<std::int16_t>(n));
    }
    console.text.clear_screen();
    console.text.locate(23, 1);
    console.report.end_run(ErrorCode::Break, true, {11, 0});
    rig.display.mirror.finish();

    // Both counters print at column 22: one blank after the reading label, three after the sorting one.
    std::string number = points ? std::to_string(points) : "";
    std::string reading = points ? std::string(" ") + number : "";
    std::string sorting = points ? std::string("   ") + number : "";
    std::string expected_end = "Sorting data point:" + sorting +
                               "\n\nSTOP in module kalmur1  at address 000B:0000\n\n"
                               "Hit any key to return to system\n";
    const std::string& out = rig.display.output;
    EXPECT_EQ(out.rfind("FILE TO PLOT? pattern.pat\nReading point number:", 0), 0u) << out;
    EXPECT_TRUE(out.ends_with(expected_end)) << out;
    EXPECT_NE(out.find("Reading point number:" + reading + "\nSorting"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 7) << out;
    EXPECT_LT(std::count(out.begin(), out.end(), '\r'), 200) << "the counter was not throttled";
  }
}

TEST(TerminalMirror, RewritesInPlaceOnATerminalAndPadsOnAStream) {
  struct Case {
    MirrorOutput kind;
    std::string expected;
  };
  const Case cases[] = {
      {MirrorOutput::Terminal, "count: 100\rcount: 9\x1b[K\n"},
      {MirrorOutput::Stream, "count: 100\rcount: 9  \n"},
  };
  for (const Case& c : cases) {
    std::string out;
    TerminalMirror mirror([&](std::string_view text) { out += text; }, c.kind);
    mirror.row_changed(1, "count: 100");
    mirror.row_changed(1, "count: 9");
    mirror.finish();
    EXPECT_EQ(out, c.expected);
  }
}

// A clock that moves only when a test moves it, so that no pause of a
// loaded machine passes the rewrite interval behind the test's back.
TerminalMirror::Clock::time_point test_clock_now{};
TerminalMirror::Clock::time_point test_clock() { return test_clock_now; }

// A rewrite is due only once the interval has passed since the last
// write; the clock is read now and then, so within a few dozen asks.
TEST(TerminalMirror, ARewriteIsDueOnlyAfterTheInterval) {
  TerminalMirror mirror([](std::string_view) {}, MirrorOutput::Terminal, test_clock);
  mirror.row_changed(1, "count: 1");
  auto due_within = [&mirror](int asks) {
    bool due = false;
    for (int ask = 0; ask < asks; ++ask) due = mirror.rewrite_due() || due;
    return due;
  };
  test_clock_now += TerminalMirror::rewrite_interval - std::chrono::milliseconds(1);
  EXPECT_FALSE(due_within(100));
  test_clock_now += std::chrono::milliseconds(1);
  EXPECT_TRUE(due_within(100));
}

// Held back only within the rewrite interval: a change that comes later is
// shown at once, so a slow count is seen as it goes.
TEST(TerminalMirror, AChangeAfterTheIntervalIsShownAtOnce) {
  std::string out;
  TerminalMirror mirror([&](std::string_view text) { out += text; }, MirrorOutput::Terminal, test_clock);
  mirror.row_changed(1, "count: 1");
  test_clock_now += TerminalMirror::rewrite_interval - std::chrono::milliseconds(1);
  mirror.row_changed(1, "count: 2");
  EXPECT_EQ(out, "count: 1");
  test_clock_now += std::chrono::milliseconds(1);
  mirror.row_changed(1, "count: 3");
  EXPECT_EQ(out, "count: 1\rcount: 3\x1b[K");
}

TEST(TerminalMirror, ANoticeIsWrittenClearOfTheOpenLine) {
  struct Case {
    MirrorOutput kind;
    TerminalMirror::Aside where;
    std::string expected;
  };
  const Case cases[] = {
      {MirrorOutput::Terminal, TerminalMirror::Aside::OwnStream, "Hit\r\x1b[K<notice>\nHit any key\n"},
      {MirrorOutput::Stream, TerminalMirror::Aside::OwnStream, "Hit<notice>\n any key\n"},
      {MirrorOutput::Stream, TerminalMirror::Aside::SameStream, "Hit\n<notice>\nHit any key\n"},
  };
  for (const Case& c : cases) {
    std::string out;
    TerminalMirror mirror([&](std::string_view text) { out += text; }, c.kind);
    mirror.row_changed(1, "Hit");
    mirror.write_aside("<notice>", [&](std::string_view text) { out += text; }, c.where);
    mirror.row_changed(1, "Hit any key");
    mirror.finish();
    EXPECT_EQ(out, c.expected);
  }
}

// A reply typed at the terminal is echoed and ended by the terminal.
TEST(TerminalMirror, ALineEndedByTheTerminalIsNotEndedAgain) {
  std::string out;
  TerminalMirror mirror([&](std::string_view text) { out += text; }, MirrorOutput::Terminal);
  mirror.row_changed(1, "FILE TO PLOT? ");
  mirror.line_ended_elsewhere();
  mirror.row_changed(2, "");
  mirror.row_changed(2, "Redo from start");
  mirror.finish();
  EXPECT_EQ(out, "FILE TO PLOT? Redo from start\n");
}

}  // namespace
}  // namespace kalmur::testing
