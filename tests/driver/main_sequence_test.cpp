// The fixed settings and the main sequence as a whole: every step once, in
// order, ending in the end step's key wait or at the first failure.
#include "driver/main_sequence.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/break_request.h"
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

}  // namespace
}  // namespace kalmur::testing
