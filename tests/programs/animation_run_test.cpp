// A band at a glance: the sweep's pattern files, drawn by either program
// into one animated GIF, decode with giflib frame by frame to the pictures
// that single runs of the files save with their captions; a file that
// fails in the middle gives no frame and the others are still drawn; with
// --scale the frames share the largest peak of them all.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "render/palette.h"
#include "tests/convert/nec/nec_listing.h"
#include "tests/platform/files/gif_decode.h"
#include "tests/platform/files/png_decode.h"
#include "tests/support/program_run.h"

namespace kalmur::testing {
namespace {

namespace fs = std::filesystem;

// The sweep's five files from kalmur-convert --all, in table order.
const std::vector<std::string>& sweep() {
  static const std::vector<std::string> files = [] {
    const fs::path folder = fresh_folder("animation_sweep");
    const std::string listing = nec_listing_path("tests/convert/decks/yagi_sweep.nec").string();
    const std::string command =
        "'" KALMUR_BINARY_DIR "/kalmur-convert' --all -o " + shell_quoted(folder.string()) + " " + shell_quoted(listing) + " >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<std::string> made;
    for (const auto& entry : fs::directory_iterator(folder)) made.push_back(entry.path().string());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made.size(), 5u);
    return made;
  }();
  return files;
}

// The captioned PNG a single headless run of FILE saves, decoded.
DecodedPng single_picture(const std::string& program, const std::string& file, const std::string& options) {
  const fs::path folder = fresh_folder(program + "_single");
  const Outcome own = run_program(program, folder, "--batch --caption " + options + " -o single.png " + shell_quoted(file));
  EXPECT_EQ(own.status, 0) << file << "\n" << own.err;
  std::optional<DecodedPng> png = decode_png(file_bytes((folder / "single.png").string()));
  EXPECT_TRUE(png) << file;
  return png.value_or(DecodedPng{});
}

// Whether the picture shown after a frame is the PNG's, pixels and
// palette, black below it; a mismatch keeps the GIF where a person can
// look at it.
::testing::AssertionResult same_pixels(const DecodedGif& gif, std::size_t frame_number, const DecodedPng& png,
                                       const fs::path& gif_path) {
  const std::vector<std::uint8_t> shown = shown_pictures(gif)[frame_number];
  const DecodedGifFrame& frame = gif.frames[frame_number];
  std::vector<std::uint8_t> expected = png.pixels;
  expected.resize(static_cast<std::size_t>(gif.width) * gif.height, 0);
  bool same = static_cast<std::uint32_t>(gif.width) == png.width && shown == expected &&
              frame.palette.size() == png.palette.size();
  for (std::size_t i = 0; same && i < png.palette.size(); ++i) {
    same = frame.palette[i].Red == png.palette[i].red && frame.palette[i].Green == png.palette[i].green &&
           frame.palette[i].Blue == png.palette[i].blue;
  }
  if (same) return ::testing::AssertionSuccess();
  const fs::path kept = fs::path(::testing::TempDir()) / "animation_run_mismatch";
  fs::create_directories(kept);
  fs::copy_file(gif_path, kept / gif_path.filename(), fs::copy_options::overwrite_existing);
  return ::testing::AssertionFailure() << "the picture shown after frame " << frame_number
                                       << " differs from the single run's PNG of " << png.width << " x " << png.height
                                       << "; the GIF is kept in " << kept;
}

std::optional<DecodedGif> animation_in(const fs::path& gif) { return decode_gif(file_bytes(gif.string())); }

// The sweep with a missing file and a file of no pattern in the middle:
// five frames, each the file's captioned picture, looping, half a second
// each; the failures named and the most severe status.
TEST(AnimationRun, EachFrameIsTheCaptionedPictureOfItsFileAlone) {
  const std::vector<std::string>& files = sweep();
  const fs::path inputs = fresh_folder("animation_inputs");
  const std::string missing = (inputs / "missing.pat").string();
  const std::string no_pattern = (inputs / "no_pattern.pat").string();
  std::ofstream(no_pattern, std::ios::binary) << "A NOTE, NO PATTERN\r\n";
  const std::vector<std::string> given = {files[0], files[1], missing, files[2], no_pattern, files[3], files[4]};
  std::string arguments;
  for (const std::string& file : given) arguments += " " + shell_quoted(file);
  for (const std::string program : {"kalmur", "kalmur1"}) {
    SCOPED_TRACE(program);
    const fs::path folder = fresh_folder(program + "_animation");
    const Outcome together = run_program(program, folder, "--animate sweep.gif" + arguments);
    EXPECT_EQ(together.status, 1) << together.err;
    EXPECT_NE(together.err.find(missing + " ended with status 1"), std::string::npos) << together.err;
    EXPECT_NE(together.err.find(no_pattern + " ended with status 4"), std::string::npos) << together.err;
    EXPECT_NE(together.err.find("animation of 5 frames saved to sweep.gif"), std::string::npos) << together.err;
    const std::optional<DecodedGif> gif = animation_in(folder / "sweep.gif");
    ASSERT_TRUE(gif);
    EXPECT_TRUE(gif->loops_for_ever);
    ASSERT_EQ(gif->frames.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
      SCOPED_TRACE(files[i]);
      EXPECT_TRUE(same_pixels(*gif, i, single_picture(program, files[i], ""), folder / "sweep.gif"));
      EXPECT_EQ(gif->frames[i].delay_centiseconds, 50);
    }
    // Every file's report on standard output, as a batch prints them.
    std::size_t reports = 0;
    for (std::size_t at = 0; (at = together.out.find("Hit any key to return to system", at)) != std::string::npos; ++at) {
      ++reports;
    }
    EXPECT_EQ(reports, given.size()) << together.out;
  }
}

// The pixels of the level colours in the picture above the caption.
long surface_pixels(const std::vector<std::uint8_t>& pixels) {
  return std::count_if(pixels.begin(), pixels.begin() + 640 * 480,
                       [](std::uint8_t attribute) { return attribute >= first_level_attribute; });
}

// The table whose peak is the listing's: its labels say it lies 0 dB
// below it.
bool largest_table(const std::string& file) {
  const std::string text = file_text(file);
  const std::size_t line = text.find("LARGEST TOTAL POWER GAIN OF THIS TABLE");
  return line != std::string::npos && text.substr(line, text.find('\n', line) - line).find("(0.00 DB)") != std::string::npos;
}

// On the power scale every frame is set against the sweep's largest peak
// (0 dB, its last table, where --all put the listing's reference): that
// frame is its file's single picture, and each frame of less gain draws a
// smaller surface than its file alone, which sets it against its own peak.
// Without --scale the voltage scale draws the levels as they are, so each
// frame is its file's picture (above).
TEST(AnimationRun, WithAScaleTheFramesShareTheLargestPeak) {
  const std::vector<std::string>& files = sweep();
  std::string arguments;
  for (const std::string& file : files) arguments += " " + shell_quoted(file);
  const fs::path folder = fresh_folder("animation_power");
  const Outcome outcome = run_program("kalmur", folder, "--animate power.gif --scale power --delay 120" + arguments);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::optional<DecodedGif> gif = animation_in(folder / "power.gif");
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->frames.size(), files.size());
  const std::vector<std::vector<std::uint8_t>> shown = shown_pictures(*gif);
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    EXPECT_EQ(gif->frames[i].delay_centiseconds, 12);
    const DecodedPng alone = single_picture("kalmur", files[i], "--scale power");
    if (largest_table(files[i])) {
      EXPECT_TRUE(same_pixels(*gif, i, alone, folder / "power.gif"));
    } else {
      EXPECT_LT(surface_pixels(shown[i]), surface_pixels(alone.pixels));
    }
  }
  EXPECT_EQ(std::count_if(files.begin(), files.end(), largest_table), 1);
}

}  // namespace
}  // namespace kalmur::testing
