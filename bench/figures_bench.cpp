// The figures of the largest pattern that plots: worked out from samples
// already read (what the figures add to a reading), and read from memory
// with them.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_run.h"
#include "driver/figures_sequence.h"
#include "figures/pattern_figures.h"

namespace kalmur {
namespace {

// 405 rows of 37: the most whole rows the picture takes.
constexpr int largest_rows = 405;

const std::string& largest_pattern() {
  static const std::string text = bench::generated_pattern(largest_rows);
  return text;
}

void BM_FiguresOfSamples(benchmark::State& bench) {
  TextFile file = TextFile::from_bytes(largest_pattern());
  Unwatched progress;
  const SampleList list = read_sample_list(file, progress, [](std::string_view) {});
  std::vector<FigureSample> samples;
  for (const SampleItem& sample : list.samples) {
    samples.push_back({static_cast<double>(sample.vertical_angle_deg), static_cast<double>(sample.azimuth_deg),
                       decimal_of(sample.third_level_db)});
  }
  for (auto _ : bench) {
    const PatternFigures figures = figures_of(samples);
    benchmark::DoNotOptimize(figures.peak_db);
    if (!figures.beamwidth_elevation) bench.SkipWithError("a dipole has an elevation beamwidth");
  }
  bench.SetItemsProcessed(bench.iterations() * static_cast<std::int64_t>(samples.size()));
}
BENCHMARK(BM_FiguresOfSamples)->Unit(benchmark::kMicrosecond);

void BM_ReadFigures(benchmark::State& bench) {
  Unwatched progress;
  for (auto _ : bench) {
    TextFile file = TextFile::from_bytes(largest_pattern());
    const FiguresReading reading = read_figures(file, progress, "largest.pat");
    benchmark::DoNotOptimize(reading.report.figures.peak_db);
  }
}
BENCHMARK(BM_ReadFigures)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kalmur
