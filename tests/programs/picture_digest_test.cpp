// Every picture the programs save, kept as a digest of its decoded pixels:
// the examples and a set of generated patterns (spheres of several levels,
// random levels with negative vertical angles, the most samples that fit
// and one more, a file without a header, lines without carriage returns, a
// level too large), each run whole by both programs; a missing file leaves
// none. A change that moves one pixel anywhere, the reports included,
// changes a digest. When a picture is meant to change, the test prints the new
// digest; the table is updated with it and the change explained. A picture
// that differs is saved beside the build for a person to look at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/platform/files/png_decode.h"

namespace kalmur::testing {
namespace {

namespace fs = std::filesystem;

// One sample line: vertical angle at column 1, azimuth at 15, the third
// level at 56.
std::string sample_line(int vertical_deg, int azimuth_deg, double level_db, const char* line_end = "\r\n") {
  char line[96];
  std::snprintf(line, sizeof line, "%-10d    %5d%36s%8.2f%s", vertical_deg, azimuth_deg, "", level_db, line_end);
  return line;
}

std::string sphere(double level_db) {
  std::string text = "A SPHERE\r\nANGLE      AZIM.                                  TOTAL\r\n";
  for (int vertical_deg = 0; vertical_deg <= 180; vertical_deg += 10) {
    for (int azimuth_deg = 0; azimuth_deg <= 360; azimuth_deg += 10) {
      text += sample_line(vertical_deg, azimuth_deg, level_db);
    }
  }
  return text;
}

// Rows of 37 samples from -90 degrees up with levels between -40 and 0 dB
// from a fixed sequence: uneven depths, equal depths, dented and crossed
// patches. 14999 samples are the most the sort can take.
std::string random_levels(int samples, double row_step_deg) {
  std::string text = "RANDOM LEVELS\r\nANGLE\r\n";
  std::uint32_t state = 12345;
  for (int k = 0; k < samples; ++k) {
    state = state * 1103515245u + 12345u;
    const double level_db = -40.0 * ((state >> 8) % 10000) / 10000.0;
    text += sample_line(static_cast<int>(-90 + (k / 37) * row_step_deg), (k % 37) * 10, level_db);
  }
  return text;
}

std::string lines_without_carriage_returns() {
  std::string text = "ANGLE\n";
  for (int azimuth_deg = 0; azimuth_deg <= 360; azimuth_deg += 10) text += sample_line(0, azimuth_deg, 0.0, "\n");
  return text;
}

// Where a case's pattern comes from: the examples folder or the contents
// given.
enum class Source { Example, Contents };

struct Case {
  const char* name;
  Source source;
  std::string contents;
  std::uint64_t kalmur_digest;
  std::uint64_t kalmur1_digest;
};

fs::path example_path(const Case& c) { return fs::path(KALMUR_SOURCE_DIR) / "examples" / c.name; }

std::uint64_t pixel_digest(const DecodedPng& png) {
  std::uint64_t digest = 14695981039346656037ull;  // 64-bit FNV-1a
  for (std::uint8_t pixel : png.pixels) digest = (digest ^ pixel) * 1099511628211ull;
  return digest;
}

struct Folder {
  fs::path path = fs::path(::testing::TempDir()) / ("picture_digest_" + std::to_string(::getpid()));
  Folder() { fs::create_directories(path); }
  ~Folder() { fs::remove_all(path); }
};

// The pattern is put in the folder and typed by its bare name from there:
// the prompt, which stays on the screen until the picture is drawn, then
// shows the same name on every machine.
std::string pattern_name(const Folder& folder, const Case& c) {
  if (c.source == Source::Example) {
    fs::copy_file(example_path(c), folder.path / c.name, fs::copy_options::overwrite_existing);
  } else if (c.source == Source::Contents) {
    std::ofstream(folder.path / c.name, std::ios::binary) << c.contents;
  }
  return c.name;
}

std::optional<DecodedPng> picture_of(const Folder& folder, const char* program, const std::string& pattern) {
  const fs::path png = folder.path / "screen.png";
  fs::remove(png);
  const std::string command = "cd '" + folder.path.string() + "' && printf '%s\\n' '" + pattern +
                              "' | KALMUR_DISPLAY=none KALMUR_SCREEN=screen.png '" + KALMUR_BINARY_DIR + "/" +
                              program + "' >/dev/null 2>&1";
  std::system(command.c_str());
  return decode_png(file_bytes(png.string()));
}

void check(const Folder& folder, const char* program, const Case& c, std::uint64_t expected) {
  if (c.source == Source::Example && !fs::exists(example_path(c))) return;  // an example since taken away
  const std::optional<DecodedPng> png = picture_of(folder, program, pattern_name(folder, c));
  ASSERT_TRUE(png.has_value()) << program << " saved no picture of " << c.name;
  const std::uint64_t digest = pixel_digest(*png);
  if (digest == expected) return;
  ADD_FAILURE() << program << " " << c.name << ": digest 0x" << std::hex << digest << ", expected 0x" << expected;
  const fs::path kept = fs::path(KALMUR_BINARY_DIR) / (std::string(program) + "_" + c.name + ".png");
  fs::copy_file(folder.path / "screen.png", kept, fs::copy_options::overwrite_existing);
  ADD_FAILURE() << "picture saved to " << kept.string();
}

TEST(PictureDigest, EveryPictureOfBothProgramsStaysTheSame) {
  const Case cases[] = {
      {"dipole_free_space.pat", Source::Example, "", 0xa1781e6202398893, 0x5896ec282b9a113d},
      {"dipole_over_ground.pat", Source::Example, "", 0xe394bf1868292fc3, 0x9bc177aef44db192},
      {"three_element_array.pat", Source::Example, "", 0x878e8085bb23b53c, 0x3232d63692f3c8ba},
      {"vertical_over_ground.pat", Source::Example, "", 0xbc2952b3afd8dc58, 0x12c9df90b3b4ab76},
      {"phased_verticals.pat", Source::Example, "", 0xdf2ebfe2c60d9e9f, 0x53dbd2d12717f455},
      {"vertical_with_radials.pat", Source::Example, "", 0x3ece2eac1c8dd5f6, 0x3b4b627e3b3ac3e},
      {"yagi_over_ground.pat", Source::Example, "", 0xc7f29985b47fa7b8, 0xa0a5d9de22082db2},
      {"yagi_over_ground_turned.pat", Source::Example, "", 0xd920f6e2e825fb58, 0x9939c1fe23f6eab6},
      {"sphere_minus_10dB.pat", Source::Contents, sphere(-10.0), 0x982f22e4f5ceba3, 0x1ec1b65a65702c19},
      {"sphere_0dB.pat", Source::Contents, sphere(0.0), 0xe40eaeb1521542a5, 0x834e9ab1cc1b94dc},
      {"sphere_3.4dB.pat", Source::Contents, sphere(3.4), 0xec7e395feaef4dd4, 0x8d1f2b9192ac9d26},
      {"sphere_3.8dB.pat", Source::Contents, sphere(3.8), 0xecae264a4538377f, 0x8b922b61438e},
      {"random_levels.pat", Source::Contents, random_levels(37 * 37, 5.0), 0x1f1f19cf0a615208, 0xf80c31637fcfbe5b},
      {"most_samples.pat", Source::Contents, random_levels(14999, 0.25), 0x9cb3159d8a89564c, 0xbddf8b5a7a459276},
      {"too_many_samples.pat", Source::Contents, random_levels(15000, 0.25), 0x3a32bdd1c4318710, 0xc1d47809cf53da93},
      {"no_header.pat", Source::Contents, "JUST TEXT\r\nMORE TEXT\r\n", 0x8068e989f111d6ff, 0xc2b8b71143fe7fd},
      {"line_feeds_only.pat", Source::Contents, lines_without_carriage_returns(), 0xd46f74e5fc3337d,
       0xc3426ecf07f9053a},
      {"level_too_large.pat", Source::Contents, "ANGLE\r\n" + sample_line(0, 0, 16.0), 0xa8ef1f34d865cbaf,
       0x9024c4ef04f9be80},
  };
  const Folder folder;
  for (const Case& c : cases) {
    check(folder, "kalmur", c, c.kalmur_digest);
    check(folder, "kalmur1", c, c.kalmur1_digest);
  }
  // A file that cannot be opened leaves no picture: the run never drew.
  for (const char* program : {"kalmur", "kalmur1"}) {
    picture_of(folder, program, "missing.pat");
    EXPECT_FALSE(fs::exists(folder.path / "screen.png")) << program << " saved a picture of missing.pat";
  }
  // An example added without its digests fails here.
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(KALMUR_SOURCE_DIR) / "examples")) {
    if (entry.path().extension() != ".pat") continue;
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases), [&](const Case& c) { return c.name == name; }))
        << "no digests kept for examples/" << name;
  }
}

}  // namespace
}  // namespace kalmur::testing
