// What the phase and whole-run benchmarks share: the example patterns they
// time and a run of either program with a scripted keyboard and, when
// asked, the PNG saved where a headless run saves it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "tests/support/headless_run.h"

namespace kalmur::bench {

// The densest example (91 rows of 37 samples in 1 degree steps, 3367 in
// all) and a typical one (19 rows of 37).
constexpr const char* largest_example = "examples/phased_verticals.pat";
constexpr const char* typical_example = "examples/dipole_over_ground.pat";

// A pattern of `rows` rows of 37 samples, vertical angles 0 to 180 and the
// levels of a horizontal dipole: what stands in for an example file that
// is not there.
inline std::string generated_pattern(int rows) {
  std::string text = "GENERATED PATTERN\r\nANGLE         AZIM       LEVEL1   LEVEL2      LEVEL3\r\n";
  char line[96];
  for (int row = 0; row < rows; ++row) {
    const double vertical_deg = 180.0 * row / (rows - 1);
    for (int azimuth_deg = 0; azimuth_deg <= 360; azimuth_deg += 10) {
      const double theta = vertical_deg * M_PI / 180, phi = azimuth_deg * M_PI / 180;
      const double across = std::sqrt(1 - std::pow(std::sin(theta) * std::cos(phi), 2));
      const double level_db = std::max(-99.99, 20 * std::log10(across + 1e-6));
      std::snprintf(line, sizeof line, "%-10.2f    %5d        %11.2f   %8.2f      %8.2f\r\n", vertical_deg,
                    azimuth_deg, level_db, -99.99, level_db);
      text += line;
    }
  }
  return text;
}

// Where an example lives: written into the temporary folder from the
// generator's stand-in when the examples are not there.
inline std::string example_path(const char* example, int rows_if_missing) {
  std::filesystem::path path = std::filesystem::path(KALMUR_SOURCE_DIR) / example;
  if (std::filesystem::exists(path)) return path.string();
  path = std::filesystem::temp_directory_path() / std::filesystem::path(example).filename();
  std::ofstream(path, std::ios::binary) << generated_pattern(rows_if_missing);
  return path.string();
}

inline std::string largest_example_path() { return example_path(largest_example, 91); }
inline std::string typical_example_path() { return example_path(typical_example, 19); }

inline std::string file_bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A run of either program: what the keyboard gives, where the PNG goes.
using BenchRun = HeadlessRun;

}  // namespace kalmur::bench
