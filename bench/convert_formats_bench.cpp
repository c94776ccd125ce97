// The converter's other inputs and outputs, in memory: an antenna file
// rebuilt in 3-D and written as a pattern file or again as an antenna
// file, and the one-megabyte listing written as an antenna file and as CSV.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "convert/csv/csv_file.h"
#include "convert/nec/listing.h"
#include "convert/msi/msi_cuts.h"
#include "convert/msi/msi_file.h"
#include "convert/msi/msi_rebuild.h"
#include "convert/output_writer.h"

namespace kalmur::convert {
namespace {

// A sector antenna's cuts: a 65 degree beam, a 7 degree vertical beam.
std::string sector_msi() {
  // Three CRLF-ended header lines, then the two cuts the lambda below appends.
  std::string text = "NAME BENCH SECTOR\r\nFREQUENCY 1800\r\nGAIN 17.5 dBi\r\n";
  // Each cut is a name line with 360, then one line per whole degree 0 to 359 holding the
  // attenuation. `off` is the distance from 0 either way round, so angle 300 gives 60. The
  // attenuation 12 x (off / beamwidth)^2 is 3 dB at half the beamwidth (32.5 degrees for 65) and
  // is capped at 30 dB: vertical off 30 gives about 220, stored as 30.
  auto cut = [&text](const char* name, double beamwidth_deg) {
    text += std::string(name) + " 360\r\n";
    for (int angle = 0; angle < 360; ++angle) {
      const double off = std::min(angle, 360 - angle);
      char line[32];
      std::snprintf(line, sizeof line, "%d %.2f\r\n", angle, std::min(12 * (off / beamwidth_deg) * (off / beamwidth_deg), 30.0));
      text += line;
    }
  };
  cut("HORIZONTAL", 65);
  cut("VERTICAL", 7);
  return text;
}

// Parsing, the summing rebuild and the text of the pattern file are all inside the timed loop,
// under the default output options.
void BM_MsiToPatternFile(benchmark::State& bench) {
  const std::string text = sector_msi();
  OutputOptions options;
  for (auto _ : bench) {
    const std::string pattern = output_text(table_of(parse_msi(text), Rebuild::Summing), options);
    // Keeps the result alive so the work of the iteration is not optimised away.
    benchmark::DoNotOptimize(pattern.data());
  }
}
BENCHMARK(BM_MsiToPatternFile)->Unit(benchmark::kMillisecond);

// The same chain with the cross-weighted rebuild, written back out in the Msi format.
void BM_MsiCrossWeightedToMsi(benchmark::State& bench) {
  const std::string text = sector_msi();
  OutputOptions options;
  options.format = OutputFormat::Msi;
  for (auto _ : bench) {
    const std::string msi = output_text(table_of(parse_msi(text), Rebuild::CrossWeighted), options);
    benchmark::DoNotOptimize(msi.data());
  }
}
BENCHMARK(BM_MsiCrossWeightedToMsi)->Unit(benchmark::kMillisecond);

std::string megabyte_listing() {
  // The process id in the name keeps runs started side by side from sharing one temporary listing.
  const std::string listing =
      (std::filesystem::temp_directory_path() / ("convert_bench_" + std::to_string(::getpid()) + ".out")).string();
  // The paths are single-quoted for the shell, and nec2c's own output goes to /dev/null.
  const std::string command = "nec2c -i '" KALMUR_SOURCE_DIR "/bench/dipole_megabyte.nec' -o '" + listing + "' >/dev/null";
  // Any nonzero exit status yields an empty string, which the callers take as the sign to skip.
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream file(listing, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::filesystem::remove(listing);
  return text;
}

// nec2c runs once, outside the timed loop; each iteration parses the listing and writes its first
// table, and at(0) throws when there is none.
void megabyte_listing_to(benchmark::State& bench, OutputFormat format) {
  const std::string listing = megabyte_listing();
  if (listing.empty()) {
    bench.SkipWithError("nec2c could not run (tools/install-deps.sh installs it)");
    return;
  }
  OutputOptions options;
  options.format = format;
  for (auto _ : bench) {
    const std::string text = output_text(parse_listing(listing).tables.at(0), options);
    benchmark::DoNotOptimize(text.data());
  }
}

void BM_MegabyteListingToMsi(benchmark::State& bench) { megabyte_listing_to(bench, OutputFormat::Msi); }
BENCHMARK(BM_MegabyteListingToMsi)->Unit(benchmark::kMillisecond);

void BM_MegabyteListingToCsv(benchmark::State& bench) { megabyte_listing_to(bench, OutputFormat::Csv); }
BENCHMARK(BM_MegabyteListingToCsv)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kalmur::convert
