// What the converter's tests share: the listing nec2c writes for a deck
// kept in the source tree, and a pattern file read back by the programs'
// own reader.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "input/pattern_reader.h"
#include "platform/files/text_file.h"
#include "tests/support/sample_fields.h"

namespace kalmur::testing {

// A folder of this test process's own under the test temporary folder,
// removed when the process ends.
inline const std::filesystem::path& convert_test_folder() {
  struct Folder {
    std::filesystem::path path =
        std::filesystem::path(::testing::TempDir()) / ("nec2pat_" + std::to_string(::getpid()));
    Folder() { std::filesystem::create_directories(path); }
    ~Folder() { std::filesystem::remove_all(path); }
  };
  static const Folder folder;
  return folder.path;
}

inline std::string file_text(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Runs nec2c on DECK (a path from the source folder) once per test process
// and gives the path of the listing it wrote.
inline std::filesystem::path nec_listing_path(const std::string& deck) {
  static std::map<std::string, std::filesystem::path> listings;
  if (auto known = listings.find(deck); known != listings.end()) return known->second;
  const std::filesystem::path listing =
      convert_test_folder() / (std::filesystem::path(deck).stem().string() + ".out");
  const std::string command = "nec2c -i '" KALMUR_SOURCE_DIR "/" + deck + "' -o '" + listing.string() + "' >/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command << " (tools/install-deps.sh installs nec2c)";
  listings[deck] = listing;
  return listing;
}

inline std::string nec_listing(const std::string& deck) { return file_text(nec_listing_path(deck)); }

// What the programs read from a pattern file: the items before the header,
// and the samples after it.
struct ReadBack {
  std::vector<std::string> free_text;
  std::vector<Sample> samples;
};

inline ReadBack read_back(const std::string& pattern_text) {
  ReadBack result;
  TextFile file = TextFile::from_bytes(pattern_text);
  for (;;) {
    const std::string item(file.read_item());
    if (item.starts_with("ANGLE")) break;
    result.free_text.push_back(item);
    if (file.at_end()) return result;
  }
  while (!file.at_end()) result.samples.push_back(sample_from_item(file.read_item()));
  return result;
}

}  // namespace kalmur::testing
