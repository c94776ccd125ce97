// Whole headless runs, file name to PNG, as the programs make them: the
// reply typed at the prompt, every phase, the screen saved at the end and
// the stop report. On the largest example (14985 samples) and on a typical
// one (37 x 19), for both programs; and a batch of 100 typical files in one
// process, each a fresh run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_run.h"
#include "driver/main_sequence.h"

namespace kalmur::bench {
namespace {

// The run through the run entry, then its picture saved as a headless
// program saves it at the end; whether it ended with the stop report.
bool run_and_save(HeadlessRun& run) {
  if (run_and_report(run.state) != 0) return false;
  run.screen_file.save(run.screen, ScreenFile::Announce::Picture);
  run.screen_file.finish();
  return true;
}

void whole_run(benchmark::State& bench, const Program& program, const std::string& path) {
  const std::filesystem::path png = std::filesystem::temp_directory_path() / "kalmur_whole_run_bench.png";
  for (auto _ : bench) {
    auto run = std::make_unique<BenchRun>(program, path + "\n", png.string());
    if (!run_and_save(*run)) {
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

// What one process drawing many files pays a file: each a fresh run of its
// own (screen, tables, console, display nobody watches) through the run
// entry, its PNG saved to a file of its own. Times 100 files an iteration;
// the time a file is the iteration's time over 100, to hold against a
// whole process's run (bench/compare_with_peer.sh prints both).
void batch_of_100(benchmark::State& bench, const Program& program, const std::string& path) {
  constexpr int files = 100;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kalmur_batch_bench";
  std::filesystem::create_directories(folder);
  for (auto _ : bench) {
    for (int file = 0; file < files; ++file) {
      const std::string png = (folder / (std::to_string(file) + ".png")).string();
      auto run = std::make_unique<HeadlessRun>(program, path + "\n", png, Frames::Never);
      if (!run_and_save(*run)) {
        bench.SkipWithError("a run did not end with the stop report");
        break;
      }
    }
  }
  bench.counters["files"] = files;
  if (!std::filesystem::exists(folder / "99.png")) bench.SkipWithError("no PNG was saved");
  std::filesystem::remove_all(folder);
}
BENCHMARK_CAPTURE(batch_of_100, kalmur_typical, kalmur_program(), typical_example_path())
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kalmur::bench
