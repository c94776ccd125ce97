// Reading and sorting the largest pattern that plots: 14999 samples read
// from memory and converted to points, then sorted by depth.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/headless_run.h"
#include "input/pattern_reader.h"
#include "order/depth_sort.h"
#include "platform/console/console.h"

namespace kalmur {
namespace {

// One count for both the pattern text and the checks that every sample was read and every point
// sorted.
constexpr int largest_pattern = 14999;

// Takes no reports and acts on no break or pause request, so only reading and sorting are timed.
Unwatched unwatched;

// A turnstile-like pattern: rows of 37 azimuths 10 degrees apart, vertical
// angles 0 to 180, levels from about +5 dB down to -40 dB.
std::string pattern_text(int samples) {
  std::string text = "PATTERN OF A TEST ANTENNA\r\nFREQUENCY 14.2 MHZ\r\n";
  text += "ANGLE         AZIM       LEVEL1   LEVEL2      LEVEL3\r\n";
  char line[96];
  for (int k = 0; k < samples; ++k) {
    // Row k / 37, wrapped every 181 rows. Sample 14998 is row 405, vertical angle 405 % 181 = 43,
    // and azimuth (14998 % 37) x 10 = 130.
    int vertical_deg = (k / 37) % 181, azimuth_deg = (k % 37) * 10;
    double theta = vertical_deg * M_PI / 180, phi = azimuth_deg * M_PI / 180;
    // The 0.01 keeps log10 finite where sin(theta) is 0. There the level is 20 log10(0.01) + 5.1 =
    // -34.9 dB; at theta 90 and phi 0 it is about +5.19 dB.
    double field = std::sin(theta) * (0.6 + 0.4 * std::cos(2 * phi)) + 0.01;
    double level_db = std::max(-40.0, 20 * std::log10(field) + 5.1);
    // Only the third column holds the full level; the first two are 3 and 1.5 dB below it.
    std::snprintf(line, sizeof line, "%-10d    %5d        %11.2f   %8.2f      %8.2f\r\n", vertical_deg, azimuth_deg,
                  level_db - 3.0, level_db - 1.5, level_db);
    text += line;
  }
  return text;
}

void BM_ReadAndConvert(benchmark::State& bench) {
  const std::string text = pattern_text(largest_pattern);
  for (auto _ : bench) {
    // A new run, made outside the timing each time, gives every iteration blank point tables.
    bench.PauseTiming();
    auto run = std::make_unique<HeadlessRun>();
    TextFile file = TextFile::from_bytes(text);
    bench.ResumeTiming();
    RunState& state = run->state;
    const Reading reading =
        read_pattern(file, state.settings, state.ints, state.conversion, state.points, unwatched);
    benchmark::DoNotOptimize(run->state.points.x.data());
    if (reading.point_count != largest_pattern) bench.SkipWithError("not every sample was read");
  }
  bench.SetItemsProcessed(bench.iterations() * largest_pattern);
}
BENCHMARK(BM_ReadAndConvert)->Unit(benchmark::kMillisecond);

void BM_SortByDepth(benchmark::State& bench) {
  HeadlessRun run;
  TextFile file = TextFile::from_bytes(pattern_text(largest_pattern));
  const Reading reading =
      read_pattern(file, run.state.settings, run.state.ints, run.state.conversion, run.state.points, unwatched);
  // The draw order as read, sentinel entry included (point_capacity + 1 entries), so that every
  // iteration sorts the same starting order.
  const std::vector<std::int16_t> unsorted(run.state.points.draw_order.data(),
                                           run.state.points.draw_order.data() + point_capacity + 1);
  for (auto _ : bench) {
    bench.PauseTiming();
    // Restored with timing paused, since the previous sort left it already in order.
    std::copy(unsorted.begin(), unsorted.end(), run.state.points.draw_order.data());
    bench.ResumeTiming();
    const std::int16_t sorted_count = sort_by_depth(run.state.points, reading.point_count, run.state.ints, unwatched);
    benchmark::DoNotOptimize(run.state.points.draw_order.data());
    if (sorted_count != largest_pattern) bench.SkipWithError("not every point was sorted");
  }
  bench.SetItemsProcessed(bench.iterations() * largest_pattern);
}
BENCHMARK(BM_SortByDepth)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kalmur
