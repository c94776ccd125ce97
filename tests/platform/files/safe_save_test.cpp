// The safe save in the process: what each kind of file is told by, and a
// writer that fails half way leaving the old file and nothing beside it.
// Where a save may write is held by the programs' own tables of targets
// (tests/programs/screen_save_test.sh, tests/convert/nec2pat_output_test.sh).
#include "platform/files/safe_save.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "convert/file_io.h"

namespace kalmur::testing {
namespace {

namespace fs = std::filesystem;

// Each case pairs a kind with first bytes and whether is_one accepts them. Seven of the eight PNG
// signature bytes are refused. Pattern files are accepted when ANGLE begins the first line, or a
// later line after a title line. A comment line starting with CM and a NEC header are refused.
TEST(FileKind, ToldByTheFirstBytes) {
  struct Case {
    const FileKind& kind;
    std::string head;
    bool is_one;
  };
  const std::string png_signature = "\x89PNG\r\n\x1A\n";
  const Case cases[] = {
      {png_file_kind, png_signature + "rest", true},
      {png_file_kind, png_signature.substr(0, 7), false},
      {png_file_kind, "ANGLE\r\n", false},
      {convert::pattern_file_kind, "ANGLE         ANGLE      DB\r\n", true},
      {convert::pattern_file_kind, "A DIPOLE\r\n\r\nFREQUENCY 14.2 MHZ\r\nANGLE  AZIM.\r\n", true},
      {convert::pattern_file_kind, "A DIPOLE\nANGLE\n", true},
      {convert::pattern_file_kind, "CM ANGLE\r\n", false},
      {convert::pattern_file_kind, " NUMERICAL ELECTROMAGNETICS CODE\r\n", false},
      {convert::pattern_file_kind, png_signature, false},
  };
  // The kind's name and the head are printed so that a failure shows which case broke.
  for (const Case& c : cases) {
    EXPECT_EQ(c.kind.is_one(c.head), c.is_one) << c.kind.name << ": " << c.head;
  }
}

// A fresh folder for each test, named by the test and the process id, so runs of the tests side by
// side do not share files.
class SafeSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::path(::testing::TempDir()) /
             ("safe_save_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
              std::to_string(::getpid()));
    // Clears anything left from an earlier run with the same name before the test starts.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  // Reads the file in binary so the bytes compare exactly; a missing file reads as an empty
  // string.
  std::string text_of(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  fs::path folder;
};

TEST_F(SafeSaveTest, AWriterFailingHalfWayLeavesTheOldFileAndNothingBeside) {
  const fs::path target = folder / "k.png";
  const std::string old = "\x89PNG\r\n\x1A\nold";
  // The old file begins with the PNG signature, so by the cases above it is already of
  // png_file_kind.
  std::ofstream(target, std::ios::binary) << old;
  const std::uint8_t half[] = {1, 2, 3};
  // The writer passes three bytes to the sink and then throws; safe_save must let the exception
  // out unchanged.
  EXPECT_THROW(safe_save(target.string(), {.kind = png_file_kind, .sync = Sync::No, .input_path = std::nullopt},
                         [&](const ByteSink& sink) {
                           sink(half);
                           throw std::runtime_error("the rows could not be compressed");
                         }),
               std::runtime_error);
  EXPECT_EQ(text_of(target), old);
  // One entry means only k.png is left; a temporary file from the failed save would make two.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1) << "a temporary file was left";
}

TEST_F(SafeSaveTest, AnEmptyFileIsOfEveryKind) {
  const fs::path target = folder / "n.pat";
  // The temporary stream creates an empty file and closes it at once, giving an existing target
  // with no head.
  std::ofstream{target};
  const std::uint8_t text[] = {'A', 'N', 'G', 'L', 'E', '\n'};
  // Saving over that empty target must succeed even though pattern_file_kind sees no ANGLE line in
  // it.
  safe_save(target.string(), {.kind = convert::pattern_file_kind, .sync = Sync::ToDisk, .input_path = std::nullopt},
            [&](const ByteSink& sink) { sink(text); });
  EXPECT_EQ(text_of(target), "ANGLE\n");
}

}  // namespace
}  // namespace kalmur::testing
