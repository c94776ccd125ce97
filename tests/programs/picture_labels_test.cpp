// What a saved picture carries: the caption strip under the picture as it
// stood at the end step's key, and the file's name and figures as text
// chunks, on whole runs of a small pattern file, the surface and a polar
// plot alike.
#include "programs/picture_labels.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "driver/main_sequence.h"
#include "platform/console/console_font.h"
#include "platform/display/scripted_display.h"
#include "programs/program.h"
#include "render/palette.h"
#include "tests/platform/files/png_decode.h"

namespace kalmur::testing {
namespace {

// A beam along azimuth 0, rows of 37 azimuths at vertical angles 0 to 90.
std::string beam_pattern() {
  std::string text = "A TEST BEAM\r\nFREQUENCY MHZ: 28.5\r\nANGLE      AZIM.                                  TOTAL\r\n";
  char line[80];
  for (int vertical_deg = 0; vertical_deg <= 90; vertical_deg += 10) {
    for (int azimuth_deg = 0; azimuth_deg <= 360; azimuth_deg += 10) {
      const double level_db = -10 * (1 - std::cos(azimuth_deg * M_PI / 180)) - (90 - vertical_deg) / 10.0;
      std::snprintf(line, sizeof line, "%-10d    %5d%36s%8.2f\r\n", vertical_deg, azimuth_deg, "", level_db);
      text += line;
    }
  }
  return text;
}

// Keeps the screen as it stands at the first key the run waits for after
// the prompt: the end step's. No key is typed ahead, so that every wait
// comes here.
class KeptAtTheKey : public ScriptedDisplay {
 public:
  using ScriptedDisplay::ScriptedDisplay;
  std::optional<std::uint8_t> poll_key() override { return std::nullopt; }
  std::uint8_t wait_key(const Screen& screen) override {
    if (!kept) kept = std::make_unique<Screen>(screen);
    return ScriptedDisplay::wait_key(screen);
  }
  std::unique_ptr<Screen> kept;
};

// Where the labels take the figures from: a second reading of the file
// when the file has been read, or what the run worked out as it read,
// the file then gone before the reading is told.
enum class FiguresFrom { SecondReading, TheRun };

class LabelsNotices : public RunNotices {
 public:
  LabelsNotices(PictureLabels& labels, const Console& console, FiguresFrom from)
      : labels_(labels), console_(console), from_(from) {}
  void file_opened() override { labels_.file_opened(console_.keys.last_reply()); }
  void figures_read(const FiguresReport& report) override {
    if (from_ == FiguresFrom::TheRun) labels_.figures_read(console_.keys.last_reply(), report);
  }
  void file_read(const Reading&) override {
    if (from_ == FiguresFrom::TheRun) std::filesystem::remove(console_.keys.last_reply());
    labels_.file_read(console_.keys.last_reply());
  }
  void failed(ErrorCode, const Place&) override {}
  void picture_drawn(const Screen& screen) override { labels_.picture_drawn(screen); }

 private:
  PictureLabels& labels_;
  const Console& console_;
  FiguresFrom from_;
};

struct Saved {
  DecodedPng png;
  Screen at_the_key, at_the_end;
  int status;
};

class PictureLabelsTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(folder); }
  void TearDown() override { std::filesystem::remove_all(folder); }

  Saved run(bool caption, std::optional<PolarChoice> polar = std::nullopt,
            FiguresFrom from = FiguresFrom::SecondReading) {
    std::ofstream(pattern, std::ios::binary) << beam_pattern();
    const Program& program = kalmur_program();
    auto screen = std::make_unique<Screen>();
    KeptAtTheKey display(pattern + "\n");
    ScreenFile screen_file(png, [](std::string_view) {});
    Console console(program.profile, *screen, display, screen_file);
    auto state = std::make_unique<RunState>(program.profile, program.rules, console);
    PictureLabels labels(screen_file, {.caption = caption,
                                       .scale_name = "voltage",
                                       .text_attribute = polar ? polar_text_attribute : scratch_attribute,
                                       .bands = {}});
    LabelsNotices notices(labels, console, from);
    const int status = run_and_report(*state, {.break_checking_command = false, .notices = &notices, .polar = polar});
    screen_file.save(*screen);
    std::optional<DecodedPng> decoded = decode_png(file_bytes(png));
    EXPECT_TRUE(decoded && display.kept);
    return {decoded ? *decoded : DecodedPng{}, display.kept ? *display.kept : Screen(), *screen, status};
  }

  std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) /
                                 ("picture_labels_" + std::to_string(::getpid()));
  std::string pattern = (folder / "beam.pat").string();
  std::string png = (folder / "beam.png").string();
};

bool top_equals(const DecodedPng& png, const Screen& screen) {
  return png.pixels.size() >= screen.pixels().size() &&
         std::equal(screen.pixels().begin(), screen.pixels().end(), png.pixels.begin());
}

// The pixels of the glyph of `code` at (x, y) of the decoded image are the
// caption's text where the glyph is set and the strip's ground elsewhere.
void expect_glyph(const DecodedPng& png, int x, int y, char code, int attribute) {
  const ConsoleFont::Glyph& glyph = console_font().glyph(static_cast<std::uint8_t>(code));
  for (int row = 0; row < ConsoleFont::glyph_height; ++row) {
    for (int column = 0; column < ConsoleFont::glyph_width; ++column) {
      const bool set = (glyph[row] << column & 0x80) != 0;
      EXPECT_EQ(png.pixels[static_cast<std::size_t>(y + row) * png.width + x + column], set ? attribute : 0)
          << code << " at " << column << "," << row;
    }
  }
}

// The caption's top 640 x 480 are the picture at the end step, not the
// screen with the report over it; the strip under it starts with the
// figures' first line, "file", in the caption's colour.
TEST_F(PictureLabelsTest, TheCaptionIsThePictureAtTheEndWithTheFiguresUnderIt) {
  struct Case { const char* name; std::optional<PolarChoice> polar; int text_attribute; };
  const Case cases[] = {
      {"surface", std::nullopt, scratch_attribute},
      {"polar plot", PolarChoice{CutKind::Elevation, std::nullopt}, polar_text_attribute},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Saved saved = run(true, c.polar);
    EXPECT_EQ(saved.status, 0);
    ASSERT_GT(saved.png.height, 480u + 11 * ConsoleFont::glyph_height) << "the strip holds the figures";
    EXPECT_TRUE(top_equals(saved.png, saved.at_the_key));
    EXPECT_FALSE(top_equals(saved.png, saved.at_the_end)) << "the report is no part of the caption";
    expect_glyph(saved.png, 8, 488, 'f', c.text_attribute);
    expect_glyph(saved.png, 16, 488, 'i', c.text_attribute);
  }
}

// Every save carries the file's name and its figures, as text and as
// JSON, whatever it draws; without a caption the picture is the screen.
TEST_F(PictureLabelsTest, EverySavedPictureCarriesTheFileAndItsFigures) {
  for (const bool polar : {false, true}) {
    SCOPED_TRACE(polar ? "polar plot" : "surface");
    const Saved saved = run(false, polar ? std::optional(PolarChoice{}) : std::nullopt);
    EXPECT_EQ(saved.png.height, 480u);
    EXPECT_TRUE(top_equals(saved.png, saved.at_the_end));
    std::map<std::string, std::string> texts(saved.png.texts.begin(), saved.png.texts.end());
    EXPECT_EQ(texts["File"], pattern);
    EXPECT_EQ(texts["Title"], "A TEST BEAM");
    EXPECT_NE(texts["Description"].find("frequency        28.5 MHz\n"), std::string::npos) << texts["Description"];
    EXPECT_NE(texts["Description"].find("front-to-back    20.00 dB\n"), std::string::npos) << texts["Description"];
    EXPECT_NE(texts["Figures"].find("\"front_to_back_db\":20.0"), std::string::npos) << texts["Figures"];
  }
}

// Told what the run worked out as it read the file, the labels need no
// second reading: the file is gone by the time the reading is told, and
// the saved picture carries the same texts and caption as one whose
// labels read the file again.
TEST_F(PictureLabelsTest, TheFiguresTheRunWorkedOutNeedNoSecondReading) {
  for (const bool polar : {false, true}) {
    SCOPED_TRACE(polar ? "polar plot" : "surface");
    const std::optional<PolarChoice> choice = polar ? std::optional(PolarChoice{}) : std::nullopt;
    const Saved read_again = run(true, choice, FiguresFrom::SecondReading);
    const Saved from_the_run = run(true, choice, FiguresFrom::TheRun);
    EXPECT_FALSE(std::filesystem::exists(pattern));
    EXPECT_EQ(from_the_run.status, 0);
    EXPECT_EQ(from_the_run.png.texts, read_again.png.texts);
    EXPECT_EQ(from_the_run.png.pixels, read_again.png.pixels) << "the caption holds the same figures";
    std::map<std::string, std::string> texts(from_the_run.png.texts.begin(), from_the_run.png.texts.end());
    EXPECT_EQ(texts["File"], pattern);
    EXPECT_NE(texts["Figures"].find("\"front_to_back_db\":20.0"), std::string::npos) << texts["Figures"];
  }
}

TEST(CaptionLines, TheFiguresThenTheScale) {
  const FiguresReport report{"a.pat", "A", {}, {}};
  const std::vector<std::string> lines = caption_lines(report, "arrl");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "file             a.pat");
  EXPECT_EQ(lines.back(), "scale            arrl");
}

}  // namespace
}  // namespace kalmur::testing
