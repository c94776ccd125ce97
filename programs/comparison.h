// Two patterns in one picture, 1280 pixels wide: A's captioned picture on
// the left and B's on the right, drawn on one scale, and the differences of
// their figures (B - A) under the captions; with a polar plot, both cuts on
// one plot in two colours beside the differences. The parts put together
// here once both runs have drawn.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/settings.h"
#include "driver/figures_sequence.h"
#include "platform/files/screen_file.h"
#include "platform/raster/composed_image.h"
#include "render/polar_plot.h"

namespace kalmur {

// A run's picture as it stood when the drawing ended, and its caption,
// kept for the comparison rather than saved.
struct CaptionedPicture {
  std::unique_ptr<Screen> picture, strip;
  int strip_rows = 0;
};

// One of the two patterns.
struct ComparedPattern {
  std::string reply;                      // the file's name as the prompt takes it
  std::optional<std::string> bytes;       // the pattern read from standard input, in place of a file
  std::string name;                       // how the picture names it: the file, or the title for standard input
  std::optional<FiguresReading> reading;  // its figures and samples; none where it cannot be read
  CaptionedPicture picture;               // what its run drew
};

// Reads the pattern's figures and samples as a drawing run reads them
// (`title` in place of the file's own); nothing where the reading fails.
std::optional<FiguresReading> compared_reading(const ComparedPattern& pattern,
                                               const std::optional<std::string>& title);

// The peak both surfaces are drawn against on a scale other than voltage:
// the larger of the two largest third levels, found as a run alone finds
// its own, so that the one with more gain draws as it draws alone.
float shared_peak_db(const ComparedPattern& a, const ComparedPattern& b);

// Where the comparison goes without -o: A_vs_B.png in the current folder,
// A and B the files' names without their folders and extensions (the
// pattern on standard input is named after the program).
std::string comparison_picture_name(const std::string& a, const std::string& b, std::string_view program);

// How both were drawn.
struct ComparisonLook {
  LevelScale scale{};
  std::optional<PolarChoice> polar;  // the cut, or none for the surfaces
  int text_attribute = 15;           // bright in the pictures' palette
};

// The lines under the captions: which is A and which B, the changes of
// the figures, and the scale both share.
std::vector<std::string> comparison_lines(const ComparedPattern& a, const ComparedPattern& b,
                                          const ComparisonLook& look);

// The whole picture, from the two runs' captioned pictures.
ComposedImage comparison_picture(const ComparedPattern& a, const ComparedPattern& b, const ComparisonLook& look);

// The text chunks: each file's name, the differences as text and both
// patterns' figures as one JSON array.
std::vector<PngText> comparison_texts(const ComparedPattern& a, const ComparedPattern& b,
                                      const ComparisonLook& look);

}  // namespace kalmur
