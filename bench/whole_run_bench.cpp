// Whole headless runs, file name to PNG, as the programs make them: the
// reply typed at the prompt, every phase, the screen saved at the end and
// the stop report. On the largest example (14985 samples) and on a typical
// one (37 x 19), for both programs.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_run.h"
#include "driver/main_sequence.h"

namespace kalmur::bench {
namespace {

void whole_run(benchmark::State& bench, const Program& program, const std::string& path) {
  const std::filesystem::path png = std::filesystem::temp_directory_path() / "kalmur_whole_run_bench.png";
  for (auto _ : bench) {
    auto run = std::make_unique<BenchRun>(program, path + "\n", png.string());
    if (run_and_report(run->state) != 0) {
      bench.SkipWithError("the run did not end with the stop report");
      break;
    }
    benchmark::DoNotOptimize(run->screen.pixels().data());
  }
  if (!std::filesystem::exists(png)) bench.SkipWithError("no PNG was saved");
  std::filesystem::remove(png);
}
BENCHMARK_CAPTURE(whole_run, kalmur_largest, kalmur_program(), largest_example_path())
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(whole_run, kalmur_typical, kalmur_program(), typical_example_path())
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(whole_run, kalmur1_largest, kalmur1_program(), largest_example_path())
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(whole_run, kalmur1_typical, kalmur1_program(), typical_example_path())
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kalmur::bench
