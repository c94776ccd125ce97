// The converter on an openEMS far field of 37 THETA x 73 PHI at ten
// frequencies, in the layout nf2ff writes, made up for the benchmark:
// reading the file, the directivity of every direction and frequency,
// and the pattern file of the first frequency.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <string>
#include <utility>

#include "convert/openems/openems_far_field.h"
#include "convert/output_writer.h"
#include "tests/support/far_field_writer.h"

namespace kalmur::convert {
namespace {

void BM_OpenemsFarFieldToPatternFile(benchmark::State& bench) {
  testing::MadeUpFarField made_up;
  made_up.frequencies_hz.clear();
  for (int n = 0; n < 10; ++n) made_up.frequencies_hz.push_back(2.0e9 + n * 0.1e9);
  // A patch's broad beam straight up, mostly E_theta.
  made_up.field = [](double theta, double phi) {
    const double beam = std::cos(theta / 2);
    return std::pair<std::complex<double>, std::complex<double>>{{beam * std::cos(phi), 0.1},
                                                                 {-beam * std::sin(phi), 0.05}};
  };
  const std::string path =
      (std::filesystem::temp_directory_path() / ("openems_bench_" + std::to_string(::getpid()) + ".h5")).string();
  testing::write_far_field(path, made_up);
  OutputOptions options;
  options.pattern.source_name = "far_field.h5";
  for (auto _ : bench) {
    const std::vector<PatternTable> tables = read_openems_far_field(path);
    const std::string pattern = output_text(tables.at(0), options);
    benchmark::DoNotOptimize(pattern.data());
  }
  bench.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}
BENCHMARK(BM_OpenemsFarFieldToPatternFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kalmur::convert
