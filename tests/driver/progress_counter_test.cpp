// The progress counters reach the console only where someone looks: at a
// frame, or when their phase ends or fails. Whichever progress points a
// display has a frame due at, it must be shown and told there what
// printing each count as it comes (the long way) shows, and every run must
// end on the same screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/test_run.h"

namespace kalmur::testing {
namespace {

std::uint64_t fingerprint(const Screen& screen) {
  const auto& pixels = screen.pixels();
  std::uint64_t hash = 1469598103934665603u;
  for (std::size_t i = 0; i < pixels.size(); i += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, &pixels[i], sizeof eight);
    hash = (hash ^ eight) * 1099511628211u;
  }
  return hash;
}

// A display with a frame due at the progress points `due` picks (numbered
// from 1 as they are asked), keeping every line it is told and a
// fingerprint of the frames it is shown after the points `kept` picks,
// with the progress point they came after.
class SamplingDisplay : public ScriptedDisplay {
 public:
  SamplingDisplay(std::function<bool(long)> due, std::function<bool(long)> kept)
      : due_(std::move(due)), kept_(std::move(kept)) {}

  bool frame_due() override { return due_(++asks_); }
  void present(const Screen& screen) override {
    if (kept_(asks_)) frames.emplace(asks_, fingerprint(screen));
    ScriptedDisplay::present(screen);
  }
  void text_row_changed(int row, std::string_view text) override { told.emplace(asks_, row, std::string(text)); }

  std::set<std::pair<long, std::uint64_t>> frames;
  std::set<std::tuple<long, int, std::string>> told;

 private:
  std::function<bool(long)> due_, kept_;
  long asks_ = 0;
};

struct WatchedRun {
  WatchedRun(const Program& program, std::function<bool(long)> due,
             std::function<bool(long)> kept = [](long) { return true; })
      : display(std::move(due), std::move(kept)),
        screen_file(std::nullopt),
        console(program.profile, screen, display, screen_file),
        state(program.profile, program.rules, console) {}

  int run(const std::string& pattern) {
    return status = run_and_report(state, {.pattern_bytes = pattern, .break_checking_command = false});
  }

  int status = -1;
  Screen screen;
  SamplingDisplay display;
  ScreenFile screen_file;
  Console console;
  RunState state;
};

std::string example(const char* name) {
  std::ifstream file(std::string(KALMUR_SOURCE_DIR "/examples/") + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// 15000 samples: all read, and the sort fails at the last.
std::string too_many_to_sort() {
  std::string text = "ANGLE\r\n";
  for (int k = 0; k < 15000; ++k) text += std::to_string(k % 181) + "," + std::to_string(k % 37 * 10) + ",-3\r\n";
  return text;
}

TEST(ProgressCounters, EveryFrameAndTheEndShowWhatPrintingEachCountShows) {
  const std::string dipole = example("dipole_over_ground.pat");
  ASSERT_GT(dipole.size(), 1000u);
  const std::pair<const char*, std::string> patterns[] = {
      {"whole", dipole},
      {"failing while read", dipole.substr(0, dipole.size() / 2) + "\r\n1E999"},
      {"failing while sorted", too_many_to_sort()},
  };
  std::mt19937 random(5);
  const std::pair<const char*, std::function<bool(long)>> samplings[] = {
      {"never", [](long) { return false; }},
      {"every 97th", [](long ask) { return ask % 97 == 0; }},
      {"at random", [&random](long) { return random() % 50 == 0; }},
  };
  for (const Program* program : {&kalmur_program(), &kalmur1_program()}) {
    for (const auto& [pattern_name, pattern] : patterns) {
      std::vector<std::unique_ptr<WatchedRun>> watched_runs;
      std::set<long> shown_after;
      for (const auto& sampling : samplings) {
        watched_runs.push_back(std::make_unique<WatchedRun>(*program, sampling.second));
        watched_runs.back()->run(pattern);
        for (const auto& frame : watched_runs.back()->display.frames) shown_after.insert(frame.first);
      }
      // The long way has a frame due at every progress point, so it prints
      // each count as it comes; its screen is looked at only where a frame
      // came above.
      auto long_way_ptr = std::make_unique<WatchedRun>(
          *program, [](long) { return true; }, [&shown_after](long ask) { return shown_after.contains(ask); });
      WatchedRun& long_way = *long_way_ptr;
      const int status = long_way.run(pattern);
      for (std::size_t s = 0; s < watched_runs.size(); ++s) {
        SCOPED_TRACE(std::string(program->profile.module_name) + ", " + pattern_name + ", frames " + samplings[s].first);
        WatchedRun& watched = *watched_runs[s];
        EXPECT_EQ(watched.status, status);
        EXPECT_EQ(watched.screen.pixels(), long_way.screen.pixels());
        for (int row = 1; row <= TextScreen::rows; ++row) {
          EXPECT_EQ(watched.console.text.row_text(row), long_way.console.text.row_text(row)) << "row " << row;
        }
        EXPECT_EQ(watched.console.text.cursor_row(), long_way.console.text.cursor_row());
        EXPECT_EQ(watched.console.text.cursor_column(), long_way.console.text.cursor_column());
        for (const auto& frame : watched.display.frames) {
          EXPECT_TRUE(long_way.display.frames.contains(frame)) << "the frame after progress point " << frame.first;
        }
        for (const auto& line : watched.display.told) {
          EXPECT_TRUE(long_way.display.told.contains(line))
              << "after progress point " << std::get<0>(line) << ", row " << std::get<1>(line) << ": "
              << std::get<2>(line);
        }
      }
    }
  }
}

}  // namespace
}  // namespace kalmur::testing
