// The converter on a listing of about one megabyte that nec2c writes for
// bench/dipole_megabyte.nec: parsing, the grid, the levels and the text of
// the pattern file, from the listing in memory to the pattern in memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "convert/pattern/conversion.h"
#include "convert/nec/listing.h"

namespace kalmur::convert {
namespace {

std::string megabyte_listing() {
  const std::string listing =
      (std::filesystem::temp_directory_path() / ("nec2pat_bench_" + std::to_string(::getpid()) + ".out")).string();
  const std::string command = "nec2c -i '" KALMUR_SOURCE_DIR "/bench/dipole_megabyte.nec' -o '" + listing + "'";
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream file(listing, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::filesystem::remove(listing);
  return text;
}

void BM_ConvertMegabyteListing(benchmark::State& bench) {
  const std::string listing = megabyte_listing();
  if (listing.empty()) {
    bench.SkipWithError("nec2c could not run (tools/install-deps.sh installs it)");
    return;
  }
  ConversionOptions options;
  options.source_name = "dipole_megabyte.out";
  for (auto _ : bench) {
    const std::string pattern = convert_listing(parse_listing(listing), options);
    benchmark::DoNotOptimize(pattern.data());
  }
  bench.SetBytesProcessed(bench.iterations() * static_cast<std::int64_t>(listing.size()));
  bench.counters["listing_bytes"] = static_cast<double>(listing.size());
}
BENCHMARK(BM_ConvertMegabyteListing)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kalmur::convert
