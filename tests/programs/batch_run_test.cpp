// Many pattern files in one run of either program: each picture exactly
// what a run of that file alone draws, whatever the files before it did;
// the statuses, the names on standard error, the refusals before anything
// is drawn; and the pattern read from standard input.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/convert/nec/nec_listing.h"
#include "tests/platform/files/png_decode.h"
#include "tests/support/program_run.h"

namespace kalmur::testing {
namespace {

namespace fs = std::filesystem;

// Whether the two PNGs decode to the same pixels and palette; a mismatch
// keeps both where a person can look at them.
::testing::AssertionResult same_picture(const fs::path& expected, const fs::path& actual) {
  const std::optional<DecodedPng> one = decode_png(file_bytes(expected.string()));
  const std::optional<DecodedPng> other = decode_png(file_bytes(actual.string()));
  if (!one || !other) return ::testing::AssertionFailure() << "no PNG at " << (one ? actual : expected);
  if (one->pixels == other->pixels && one->palette.size() == other->palette.size() &&
      std::equal(one->palette.begin(), one->palette.end(), other->palette.begin(),
                 [](png_color a, png_color b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; })) {
    return ::testing::AssertionSuccess();
  }
  const fs::path kept = fs::path(::testing::TempDir()) / "batch_run_mismatch";
  fs::create_directories(kept);
  fs::copy_file(expected, kept / ("expected_" + expected.filename().string()), fs::copy_options::overwrite_existing);
  fs::copy_file(actual, kept / ("actual_" + actual.filename().string()), fs::copy_options::overwrite_existing);
  return ::testing::AssertionFailure() << actual << " differs from " << expected << "; both kept in " << kept;
}

// The sweep's five pattern files from nec2pat --all, and files that end
// their runs otherwise: a level too large fails the reading half way
// (screen saved), a file without a header draws nothing, a missing one
// fails before it is open (no picture).
struct Inputs {
  fs::path folder;
  std::vector<std::string> sweep;  // full paths
  std::string too_large, no_header, missing;
};

const Inputs& inputs() {
  static const Inputs made = [] {
    Inputs in;
    in.folder = fresh_folder("batch_inputs");
    const std::string listing = shell_quoted(nec_listing_path("tests/convert/decks/yagi_sweep.nec"));
    const std::string command =
        "'" KALMUR_BINARY_DIR "/nec2pat' --all -o " + shell_quoted(in.folder) + " " + listing + " >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    for (const auto& entry : fs::directory_iterator(in.folder)) in.sweep.push_back(entry.path().string());
    std::sort(in.sweep.begin(), in.sweep.end());
    EXPECT_EQ(in.sweep.size(), 5u);
    std::string text = file_text(in.sweep[0]);
    const std::size_t row = text.find("\r\n30.00            40");
    text.replace(row + 2 + 55, 8, "  900.00");  // a third level far past what a point stores
    in.too_large = (in.folder / "too_large.pat").string();
    std::ofstream(in.too_large, std::ios::binary) << text;
    in.no_header = (in.folder / "no_header.pat").string();
    std::ofstream(in.no_header, std::ios::binary) << "A NOTE, NO PATTERN\r\n";
    in.missing = (in.folder / "missing.pat").string();
    return in;
  }();
  return made;
}

// The text as a terminal would leave it: of each line, what its last
// rewrite wrote (how often a counter is rewritten depends on the time).
std::string as_left(const std::string& text) {
  std::string left, line;
  for (char c : text) {
    if (c == '\r') {
      line.clear();
    } else if (c == '\n') {
      left += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
      line.clear();
    } else {
      line += c;
    }
  }
  return left + line;
}

std::string picture_of(const std::string& pattern) { return fs::path(pattern).stem().string() + ".png"; }

// Every file in one batch, the failures among the sweep's files: each
// picture the batch leaves equals the one its file's own run leaves, and
// where its own run leaves none, the batch leaves none either.
TEST(BatchRun, EachPictureIsThatOfTheFileAlone) {
  const Inputs& in = inputs();
  struct File {
    std::string path;
    int status;  // of its own run
  };
  // A file of more points before one of fewer, and of more rows.
  const std::string dipole = KALMUR_SOURCE_DIR "/examples/dipole_free_space.pat";
  const std::string turned = KALMUR_SOURCE_DIR "/examples/yagi_over_ground_turned.pat";
  const File files[] = {{in.sweep[0], 0}, {in.too_large, 1}, {dipole, 0},      {in.sweep[1], 0},
                        {in.no_header, 4}, {in.sweep[2], 0}, {in.missing, 1},   {turned, 0},
                        {in.sweep[3], 0}, {in.sweep[4], 0}};
  std::string arguments;
  for (const File& file : files) arguments += " " + shell_quoted(file.path);
  for (const std::string program : {"kalmur", "kalmur1"}) {
    SCOPED_TRACE(program);
    const fs::path batch = fresh_folder(program + "_batch");
    const Outcome together = run_program(program, batch, "--batch -o pictures" + arguments);
    EXPECT_EQ(together.status, 1) << together.err;
    for (const auto& [file, status] : files) {
      const fs::path alone = fresh_folder(program + "_alone");
      const Outcome own = run_program(program, alone, "--batch " + shell_quoted(file));
      EXPECT_EQ(own.status, status) << file;
      const fs::path own_picture = alone / picture_of(file);
      const fs::path batch_picture = batch / "pictures" / picture_of(file);
      ASSERT_EQ(fs::exists(own_picture), fs::exists(batch_picture)) << file;
      if (fs::exists(own_picture)) {
        EXPECT_TRUE(same_picture(own_picture, batch_picture));
      }
      // Its report on standard output as its own run printed it.
      EXPECT_NE(as_left(together.out).find(as_left(own.out)), std::string::npos) << file << ":\n" << own.out;
      const std::string named = file + " ended with status " + std::to_string(own.status);
      EXPECT_EQ(together.err.find(named) != std::string::npos, own.status != 0) << named << "\n" << together.err;
    }
  }
}

// The most severe ending of the files, in the order 3, 1, 4, 0; the
// batch goes on past each.
TEST(BatchRun, StatusIsTheMostSevereOfTheFiles) {
  const Inputs& in = inputs();
  const std::string good = shell_quoted(in.sweep[0]), empty = shell_quoted(in.no_header), missing = shell_quoted(in.missing);
  // A folder where the picture of the sweep's second file would go.
  const std::string unsaved = shell_quoted(in.sweep[1]);
  struct Case {
    std::string files;
    int status;
  };
  const Case cases[] = {
      {good + " " + unsaved, 0},
      {good + " " + empty, 4},
      {empty + " " + missing + " " + good, 1},
      {missing + " " + unsaved, 3},
      {unsaved + " " + empty + " " + missing, 3},
  };
  for (const Case& c : cases) {
    const fs::path folder = fresh_folder("batch_status");
    if (c.status == 3) fs::create_directories(folder / picture_of(in.sweep[1]));
    const Outcome outcome = run_program("kalmur", folder, "--batch " + c.files);
    EXPECT_EQ(outcome.status, c.status) << c.files << "\n" << outcome.err;
    EXPECT_EQ(fs::exists(folder / picture_of(in.sweep[0])), c.files.find(good) != std::string::npos) << c.files;
  }
}

// Refused before anything is drawn: two files with one picture name, a
// folder that is a file; and -o makes the folder it names.
TEST(BatchRun, RefusedBeforeAnythingIsDrawn) {
  const Inputs& in = inputs();
  const fs::path folder = fresh_folder("batch_refused");
  fs::create_directories(folder / "a");
  fs::create_directories(folder / "b");
  fs::copy_file(in.sweep[0], folder / "a" / "x.pat");
  fs::copy_file(in.sweep[1], folder / "b" / "x.pat");
  const Outcome twice = run_program("kalmur", folder, "--batch " + shell_quoted(in.sweep[2]) + " a/x.pat b/x.pat");
  EXPECT_EQ(twice.status, 2);
  EXPECT_NE(twice.err.find("'a/x.pat' and 'b/x.pat' would both be drawn into x.png"), std::string::npos) << twice.err;
  EXPECT_EQ(twice.out, "");

  std::ofstream(folder / "file.png") << "";
  const Outcome into_file = run_program("kalmur1", folder, "--batch -o file.png a/x.pat " + shell_quoted(in.sweep[2]));
  EXPECT_EQ(into_file.status, 2);
  EXPECT_NE(into_file.err.find("file.png is no folder"), std::string::npos) << into_file.err;
  EXPECT_EQ(into_file.out, "");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3) << "a, b and file.png only";

  const Outcome made = run_program("kalmur1", folder, "--batch -o new/pictures a/x.pat " + shell_quoted(in.sweep[2]));
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_TRUE(fs::exists(folder / "new" / "pictures" / "x.png"));
}

// "-" reads the pattern from standard input: the picture of the same
// file named, saved to -o or to the program's own name; the notices name
// standard input, or the title given; the figures are the file's.
TEST(BatchRun, PatternFromStandardInput) {
  const Inputs& in = inputs();
  for (const std::string program : {"kalmur", "kalmur1"}) {
    SCOPED_TRACE(program);
    const fs::path folder = fresh_folder("batch_stdin");
    run_program(program, folder, "--batch " + shell_quoted(in.sweep[2]));
    const Outcome piped = run_program(program, folder, "--batch - -o piped.png", in.sweep[2]);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_TRUE(same_picture(folder / picture_of(in.sweep[2]), folder / "piped.png"));
    const Outcome unnamed = run_program(program, folder, "-b -", in.sweep[2]);
    EXPECT_EQ(unnamed.status, 0) << unnamed.err;
    EXPECT_TRUE(same_picture(folder / picture_of(in.sweep[2]), folder / (program + ".png")));

    const Outcome empty = run_program(program, folder, "-b -", in.no_header);
    EXPECT_EQ(empty.status, 4);
    EXPECT_NE(empty.err.find(program + ": standard input: no header line"), std::string::npos) << empty.err;
    const Outcome titled = run_program(program, folder, "-b --title 'Band edge' -", in.no_header);
    EXPECT_NE(titled.err.find(program + ": Band edge: no header line"), std::string::npos) << titled.err;

    // Among other files, with the other files' pictures beside it.
    const Outcome among = run_program(program, folder, "-b -o among " + shell_quoted(in.sweep[0]) + " -", in.sweep[2]);
    EXPECT_EQ(among.status, 0) << among.err;
    EXPECT_TRUE(same_picture(folder / picture_of(in.sweep[2]), folder / "among" / (program + ".png")));
    EXPECT_TRUE(fs::exists(folder / "among" / picture_of(in.sweep[0])));

    // The figures of the pattern on standard input are those of the file,
    // under the title given: its own peak in dBi, though 0 dB is the sweep's.
    const Outcome named = run_program(program, folder, "--figures --json " + shell_quoted(in.sweep[2]));
    const Outcome figures = run_program(program, folder, "--figures --json --title 'Band middle' -", in.sweep[2]);
    EXPECT_EQ(figures.status, 0) << figures.err;
    const auto after_title = [](const std::string& json) { return json.substr(json.find("\"frequency_mhz\"")); };
    EXPECT_EQ(after_title(figures.out), after_title(named.out));
    EXPECT_TRUE(figures.out.starts_with("{\"file\":\"-\",\"title\":\"Band middle\",")) << figures.out;

    const Outcome folder_input = run_program(program, folder, "-b -", folder.string());
    EXPECT_EQ(folder_input.status, 1);
    EXPECT_NE(folder_input.err.find("cannot read the pattern from standard input: Is a directory"), std::string::npos)
        << folder_input.err;
  }
}

}  // namespace
}  // namespace kalmur::testing
