// The fixed settings and the main sequence as a whole: every step once, in
// order, ending in the end step's key wait or at the first failure.
#include "driver/main_sequence.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/system/break_request.h"
#include "render/reference_rings.h"
#include "tests/support/test_run.h"

namespace kalmur::testing {
namespace {

TEST(FixedSettings, HoldTheirExactSinglePrecisionValues) {
  const Settings settings = make_fixed_settings();
  EXPECT_EQ(std::bit_cast<std::uint32_t>(settings.pi), 0x40490FDAu);
  EXPECT_EQ(settings.tilt_angle, -0.68722337f);
  EXPECT_EQ(settings.azimuth_offset, 0.29452431f);
  EXPECT_EQ(settings.full_scale, 32767.0f);
  EXPECT_EQ(settings.zoom_factor, 3.0f);
  EXPECT_EQ(settings.samples_per_row, 37);
  EXPECT_EQ(settings.level_divisor, 6);
}

// A pattern file in the test's temporary folder.
std::string pattern_file(const std::string& name, const std::string& bytes) {
  const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

TEST(MainSequence, AFileWithoutHeaderRunsToTheEndStepWithRingsAlone) {
  const std::string path = pattern_file("main_sequence_no_header.pat", "JUST A TITLE\r\n");
  TestRun run(kalmur_program(), path + "\n");
  run_main_sequence(run.state);
  EXPECT_EQ(run.state.place().phase, static_cast<std::uint16_t>(Phase::EndStep));
  EXPECT_EQ(run.state.points.x[point_capacity], sentinel_depth);
  EXPECT_EQ(run.state.reading.point_count, 0);
  EXPECT_EQ(run.state.sorted_count, 2);
  EXPECT_EQ(run.screen.read_pixel(270, 160), 1) << "ring 0 and the spokes meet at the picture centre";
  EXPECT_EQ(run.screen.palette()[3], (Rgb6{63, 63, 63})) << "the palette was set up";
}

// The rings alone, under the picture's own view (from the compiled dots)
// and under others (the long way): each as the ring drawing makes it for
// that view on a blank screen, and another view's rings are other rings.
TEST(MainSequence, TheRingsFollowTheView) {
  const View views[] = {View{}, View{16.875L, 40.0L}, View{100.0L, 60.0L}, View{-45.5L, -10.0L}};
  std::vector<std::array<std::uint8_t, Screen::width * Screen::height>> seen;
  for (const View& view : views) {
    for (const Program* program : {&kalmur_program(), &kalmur1_program()}) {
      TestRun run(*program);
      run_main_sequence(run.state,
                        {.pattern_bytes = "JUST A TITLE\r\n", .break_checking_command = false, .view = view});
      TestRun drawn(*program);
      auto tables = std::make_unique<RingTables>();
      Unwatched progress;
      dot_reference_rings(drawn.screen, *tables, make_settings(view, LevelScale{}), drawn.state.ints,
                          background_attribute, progress);
      EXPECT_TRUE(run.screen.pixels() == drawn.screen.pixels())
          << program->profile.module_name << " view " << static_cast<double>(view.azimuth_deg) << ","
          << static_cast<double>(view.elevation_deg);
      if (program == &kalmur_program()) seen.push_back(run.screen.pixels());
    }
  }
  for (std::size_t k = 1; k < seen.size(); ++k) EXPECT_FALSE(seen[k] == seen[0]) << "view " << k;
}

TEST(MainSequence, StopsAtTheFirstFailureWhereItCame) {
  struct Case { std::string bytes; ErrorCode error; Phase phase; };
  // The third level sits in columns 56 to 63: 99 dB is far too large a radius.
  const std::string too_loud = std::string(55, ' ').replace(0, 1, "0") + "   99.00\r\n";
  for (const Case& c : {Case{"", ErrorCode::InputPastEndOfFile, Phase::Reading},
                        Case{"ANGLE\r\n" + too_loud, ErrorCode::Overflow, Phase::Reading}}) {
    TestRun run(kalmur_program(), pattern_file("main_sequence_failure.pat", c.bytes) + "\n");
    EXPECT_EQ(error_of([&] { run_main_sequence(run.state); }), c.error);
    EXPECT_EQ(run.state.place().phase, static_cast<std::uint16_t>(c.phase));
  }
  TestRun missing(kalmur_program(), "/no/such/pattern.pat\n");
  EXPECT_EQ(error_of([&] { run_main_sequence(missing.state); }), ErrorCode::FileNotFound);
  EXPECT_EQ(missing.state.reading.point_count, 0) << "nothing was read";
}

// The status of a whole run: 0 after the stop report, 1 after an error
// report, 130 after the break report, in both programs.
TEST(MainSequence, ExitStatusTellsWhichReportEndedTheRun) {
  const std::string path = pattern_file("main_sequence_status.pat", "ANGLE\r\n0\r\n");
  struct Case { const Program& program; std::string typed; bool break_requested; int status; };
  const Case cases[] = {
      {kalmur_program(), path + "\n", false, 0},  {kalmur1_program(), path + "\n", false, 0},
      {kalmur_program(), "/no/such/pattern.pat\n", false, 1}, {kalmur1_program(), "/no/such/pattern.pat\n", false, 1},
      {kalmur_program(), path + "\n", true, 130}, {kalmur1_program(), path + "\n", true, 130},
  };
  for (const Case& c : cases) {
    TestRun run(c.program, c.typed);
    if (c.break_requested) request_break();
    const int status = run_and_report(run.state, {.break_checking_command = false});
    clear_break_request();
    EXPECT_EQ(status, c.status) << c.program.profile.module_name << " " << c.typed;
  }
}

// A headless run started again ends as a new one does, whatever the run
// before it left on the screen, in the console and in the tables.
TEST(MainSequence, ARunStartedAgainEndsAsANewOne) {
  std::ifstream example(KALMUR_SOURCE_DIR "/examples/dipole_over_ground.pat", std::ios::binary);
  const std::string pattern{std::istreambuf_iterator<char>(example), {}};
  ASSERT_GT(pattern.size(), 1000u);
  const std::string cut_short = pattern.substr(0, pattern.size() / 3) + "\r\n1E999";
  const std::string no_header = "JUST A TITLE\r\n";
  struct Case { const char* name; const std::string& before; const std::string& after; };
  const Case cases[] = {{"whole then cut", pattern, cut_short},
                        {"cut then no header", cut_short, no_header},
                        {"no header then whole", no_header, pattern}};
  auto run_on = [](HeadlessRun& run, const std::string& bytes) -> std::optional<ErrorCode> {
    try {
      run_main_sequence(run.state, {.pattern_bytes = bytes, .break_checking_command = false});
    } catch (const Failure& failure) {
      return failure.code();
    }
    return std::nullopt;
  };
  for (const Program* program : {&kalmur_program(), &kalmur1_program()}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      auto again = std::make_unique<HeadlessRun>(*program);
      run_on(*again, c.before);
      again->start_again();
      auto fresh = std::make_unique<HeadlessRun>(*program);
      EXPECT_EQ(run_on(*again, c.after), run_on(*fresh, c.after));
      EXPECT_EQ(again->screen.pixels(), fresh->screen.pixels());
      EXPECT_EQ(again->screen.palette(), fresh->screen.palette());
      for (int row = 1; row <= TextScreen::rows; ++row) EXPECT_EQ(again->console.text.row_text(row), fresh->console.text.row_text(row));
      EXPECT_EQ(again->console.keys.last_reply(), fresh->console.keys.last_reply());
      EXPECT_EQ(again->console.text.cursor_row(), fresh->console.text.cursor_row());
      EXPECT_EQ(again->console.text.cursor_column(), fresh->console.text.cursor_column());
      EXPECT_EQ(again->state.place().phase, fresh->state.place().phase);
      EXPECT_EQ(again->state.place().count, fresh->state.place().count);
      EXPECT_EQ(again->state.reading.point_count, fresh->state.reading.point_count);
      EXPECT_EQ(again->state.sorted_count, fresh->state.sorted_count);
      for (int i = 0; i <= point_capacity; ++i) {
        ASSERT_EQ(again->state.points.draw_order[i], fresh->state.points.draw_order[i]) << i;
        ASSERT_EQ(again->state.points.x[i], fresh->state.points.x[i]) << i;
      }
    }
  }
}

// Runs of their own in one process, as a batch makes them: nothing one run
// works out or fails on reaches the next, so a file draws the same picture
// whether it comes first, again, or after a run that failed.
TEST(MainSequence, EveryRunInAProcessDrawsAsTheFirst) {
  std::ifstream example(KALMUR_SOURCE_DIR "/examples/dipole_over_ground.pat", std::ios::binary);
  const std::string pattern{std::istreambuf_iterator<char>(example), {}};
  ASSERT_GT(pattern.size(), 1000u);
  // The third level sits in columns 56 to 63: 99 dB is far too large a radius.
  const std::string overflowing = "ANGLE\r\n" + std::string(55, ' ').replace(0, 1, "0") + "   99.00\r\n";
  const std::string cut_short = pattern.substr(0, pattern.size() / 2) + "\r\n1E999";
  struct Outcome {
    int status;
    std::vector<std::uint8_t> pixels;
  };
  const auto run_alone = [](const Program& program, const std::string& bytes) {
    auto run = std::make_unique<HeadlessRun>(program);
    const int status = run_and_report(run->state, {.pattern_bytes = bytes, .break_checking_command = false});
    return Outcome{status, std::vector<std::uint8_t>(run->screen.pixels().begin(), run->screen.pixels().end())};
  };
  struct Case { const char* name; const std::string& before; };
  const Case cases[] = {{"the same file", pattern}, {"a radius that overflowed", overflowing},
                        {"a level beyond single precision", cut_short}};
  for (const Program* program : {&kalmur_program(), &kalmur1_program()}) {
    const Outcome first = run_alone(*program, pattern);
    ASSERT_EQ(first.status, 0);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(program->profile.module_name) + ", after " + c.name);
      if (&c.before != &pattern) {
        EXPECT_EQ(run_alone(*program, c.before).status, 1);
      }
      const Outcome again = run_alone(*program, pattern);
      EXPECT_EQ(again.status, first.status);
      EXPECT_TRUE(again.pixels == first.pixels) << "the picture differs from the first run's";
    }
  }
}

// Notices that throw where the run tells the file was read.
class ThrowingNotices : public RunNotices {
 public:
  explicit ThrowingNotices(std::function<void()> thrower) : thrower_(std::move(thrower)) {}
  void file_read(const Reading&) override { thrower_(); }
  void failed(ErrorCode, const Place&) override {}

 private:
  std::function<void()> thrower_;
};

// Running out of memory is the run's failure and gets its report; any
// other exception is a fault of the program and is told as one.
TEST(MainSequence, AnExceptionIsToldAsWhatItIs) {
  struct Case {
    const char* name;
    std::function<void()> thrower;
    int status;
    const char* told;  // on standard error
  };
  const Case cases[] = {
      {"bad_alloc", [] { throw std::bad_alloc(); }, 1, ""},
      {"logic_error", [] { throw std::logic_error("the table ran past its end"); }, internal_error_status,
       "kalmur: internal error: the table ran past its end\n"},
      {"not an exception", [] { throw 42; }, internal_error_status,
       "kalmur: internal error: an exception of an unknown type\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestRun run;
    ThrowingNotices notices(c.thrower);
    ::testing::internal::CaptureStderr();
    const int status = run_and_report(
        run.state, {.pattern_bytes = "ANGLE\r\n0\r\n", .break_checking_command = false, .notices = &notices});
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(told, c.told);
    bool out_of_memory_shown = false;
    for (int row = 1; row <= TextScreen::rows; ++row) {
      out_of_memory_shown |= run.console.text.row_text(row).find("Out of memory") != std::string_view::npos;
    }
    EXPECT_EQ(out_of_memory_shown, c.status == 1) << "only a real lack of memory is reported as one";
  }
}

}  // namespace
}  // namespace kalmur::testing
