// What a saved picture carries besides the screen: the file's name and
// figures as text chunks of the PNG, and with --caption the strip of text
// under the picture.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/settings.h"
#include "figures/figures_report.h"
#include "platform/files/screen_file.h"
#include "render/caption_strip.h"

namespace kalmur {

// File, Title (where there is one), Description (the figures as the text
// block) and Figures (the same as one JSON object).
std::vector<PngText> png_texts(const FiguresReport& report);

// The caption's lines: the figures' text block, then the scale.
std::vector<std::string> caption_lines(const FiguresReport& report, const std::string& scale_name);

// The colour bar of a shaded picture on a level scale: each level colour
// with the dB band it marks, the lowest first.
std::vector<ColourBand> colour_bands(const LevelScale& scale);

// The figures of the pattern file `name` (or of `bytes`, the pattern read
// from standard input, where given), read again as the drawing read it;
// nothing where the reading fails.
std::optional<FiguresReport> figures_of_file(const std::string& name,
                                             const std::optional<std::string>& bytes = std::nullopt);

// Follows a drawing run for its screen file: the chunks as soon as the file
// is open and again once it is read, and the caption when the drawing ends.
class PictureLabels {
 public:
  struct Choice {
    bool caption = false;
    std::string scale_name = "voltage";
    int text_attribute = 15;              // bright in the picture's palette
    std::vector<ColourBand> bands;        // the colour bar of a shaded picture; none without
  };
  PictureLabels(ScreenFile& screen_file, Choice choice) : screen_file_(screen_file), choice_(std::move(choice)) {}

  void file_opened(const std::string& name);
  // The figures the run worked out as it read the file `name`.
  void figures_read(const std::string& name, const FiguresReport& report);
  // The file has been read: where the run gave no figures, they are
  // worked out by reading it again.
  void file_read(const std::string& name, const std::optional<std::string>& bytes = std::nullopt);
  void picture_drawn(const Screen& screen);

 private:
  ScreenFile& screen_file_;
  Choice choice_;
  std::optional<FiguresReport> report_;
};

}  // namespace kalmur
