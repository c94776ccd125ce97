// The drawing phases one at a time, on the largest example and on a
// typical one: painting the surface, the reference rings, and the PNG,
// encoded in memory and saved to a file. Reading and sorting are timed in
// reading_sort_bench.cpp, the screen operations in screen_bench.cpp.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_run.h"
#include "tests/support/png_with_libpng.h"
#include "input/pattern_reader.h"
#include "order/depth_sort.h"
#include "render/palette.h"
#include "render/patch_renderer.h"
#include "render/ring_mask.h"

namespace kalmur::bench {
namespace {

Unwatched unwatched;

// A run of kalmur read, sorted and ready to paint: the screen cleared and
// the palette set.
std::unique_ptr<BenchRun> sorted_run(const std::string& path) {
  auto run = std::make_unique<BenchRun>(kalmur_program());
  RunState& state = run->state;
  TextFile file = TextFile::open_for_input(path);
  state.reading = read_pattern(file, state.settings, state.ints, state.conversion, state.points, unwatched);
  state.sorted_count = sort_by_depth(state.points, state.reading.point_count, state.ints, unwatched);
  run->console.text.clear_screen();
  set_up_palette(run->screen);
  return run;
}

void paint(RunState& state) {
  PatchPainter painter(state.screen, state.settings, state.ints, state.rules.picture_row_offset, state.fill_runs);
  state.background_colour = paint_surface(painter, state.screen, state.points, state.sorted_count,
                                          state.reading.largest_radius, state.settings, state.ints, unwatched);
}

void draw_rings(RunState& state) {
  draw_reference_rings(state.screen, compiled_ring_dots(), state.background_colour, unwatched);
}

bool shows_surface(const Screen& screen) {
  return std::any_of(screen.pixels().begin(), screen.pixels().end(),
                     [](std::uint8_t pixel) { return pixel >= first_level_attribute; });
}

void paint_surface_of(benchmark::State& bench, const std::string& path) {
  auto run = sorted_run(path);
  const Screen ready = run->screen;
  for (auto _ : bench) {
    bench.PauseTiming();
    run->screen = ready;
    bench.ResumeTiming();
    paint(run->state);
    benchmark::DoNotOptimize(run->screen.pixels().data());
  }
  if (!shows_surface(run->screen)) bench.SkipWithError("no patch was painted");
  bench.counters["points"] = run->state.sorted_count;
}
BENCHMARK_CAPTURE(paint_surface_of, largest, largest_example_path())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(paint_surface_of, typical, typical_example_path())->Unit(benchmark::kMillisecond);

void reference_rings_behind(benchmark::State& bench, const std::string& path) {
  auto run = sorted_run(path);
  paint(run->state);
  const Screen painted = run->screen;
  for (auto _ : bench) {
    bench.PauseTiming();
    run->screen = painted;
    bench.ResumeTiming();
    draw_rings(run->state);
    benchmark::DoNotOptimize(run->screen.pixels().data());
  }
  if (run->screen.read_pixel(270, 160) != outline_attribute) bench.SkipWithError("the rings were not drawn");
}
BENCHMARK_CAPTURE(reference_rings_behind, largest, largest_example_path())->Unit(benchmark::kMillisecond);

// The finished picture of the largest example.
Screen finished_picture() {
  auto run = sorted_run(largest_example_path());
  paint(run->state);
  draw_rings(run->state);
  return run->screen;
}

void png_in_memory(benchmark::State& bench) {
  const Screen picture = finished_picture();
  std::size_t bytes = 0;
  for (auto _ : bench) {
    bytes = 0;
    write_png(picture, [&bytes](std::span<const std::uint8_t> chunk) { bytes += chunk.size(); });
    benchmark::DoNotOptimize(bytes);
  }
  bench.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(png_in_memory)->Unit(benchmark::kMillisecond);

// The same picture through libpng at its fastest level, the way the
// writer saved it before it compressed with libdeflate.
void png_in_memory_with_libpng(benchmark::State& bench) {
  const Screen picture = finished_picture();
  std::size_t bytes = 0;
  for (auto _ : bench) {
    bytes = 0;
    write_png_with_libpng(picture, [&bytes](std::span<const std::uint8_t> chunk) { bytes += chunk.size(); });
    benchmark::DoNotOptimize(bytes);
  }
  bench.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(png_in_memory_with_libpng)->Unit(benchmark::kMillisecond);

void png_saved_to_file(benchmark::State& bench) {
  const Screen picture = finished_picture();
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "kalmur_phases_bench.png";
  ScreenFile screen_file(path.string(), [](std::string_view) {});
  for (auto _ : bench) screen_file.save(picture);
  if (!std::filesystem::exists(path)) bench.SkipWithError("no PNG was saved");
  std::filesystem::remove(path);
}
BENCHMARK(png_saved_to_file)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kalmur::bench
