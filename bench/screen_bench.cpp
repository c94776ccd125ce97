// The screen operations that run for every patch or over the whole screen:
// the background flood fill and long lines that mostly miss the screen.
#include <benchmark/benchmark.h>

#include "platform/raster/screen.h"

namespace kalmur {
namespace {

void whole_screen_flood_fill(benchmark::State& state) {
  Screen screen;
  int paint = 2;
  for (auto _ : state) {
    screen.flood_fill(1, 1, paint, 1);
    paint = paint == 2 ? 3 : 2;  // every fill changes every pixel
    benchmark::DoNotOptimize(screen.pixels().data());
  }
}
BENCHMARK(whole_screen_flood_fill);

void longest_line_across_the_screen(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) {
    screen.line(-32768, -32000, 32767, 32000, 4);
    benchmark::DoNotOptimize(screen.pixels().data());
  }
}
BENCHMARK(longest_line_across_the_screen);

}  // namespace
}  // namespace kalmur
