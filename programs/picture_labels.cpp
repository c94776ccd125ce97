// The labels of a saved picture.
#include "programs/picture_labels.h"

#include <memory>
#include <string_view>

#include "base/progress.h"
#include "driver/figures_sequence.h"
#include "platform/files/text_file.h"
#include "platform/system/failure.h"
#include "render/palette.h"

namespace kalmur {

// The File chunk always comes first and Title only when the report has one, so a report without a
// title gives three chunks: File, Description and Figures. Description and Figures are both built
// from the same report.
std::vector<PngText> png_texts(const FiguresReport& report) {
  std::vector<PngText> texts{{"File", report.file}};
  if (!report.title.empty()) texts.push_back({"Title", report.title});
  texts.push_back({"Description", figures_text(report)});
  texts.push_back({"Figures", figures_json(report)});
  return texts;
}

// The lines come from splitting figures_text at each line feed, and the scale line is always added
// last, even when the text is empty.
std::vector<std::string> caption_lines(const FiguresReport& report, const std::string& scale_name) {
  std::vector<std::string> lines;
  const std::string text = figures_text(report);
  // Split by hand: a string stream would bring the locale machinery into
  // every program that links this.
  for (std::size_t start = 0; start < text.size();) {
    // When no line feed follows, find gives npos, and min turns that into the text's end, so a
    // last line without a line feed is kept. For "a\nb" the lines are "a" and then "b". For "a\n"
    // the only line is "a", with no empty line after it.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.emplace_back(std::string_view(text).substr(start, end - start));
    start = end + 1;
  }
  lines.push_back("scale            " + scale_name);
  return lines;
}

std::vector<ColourBand> colour_bands(const LevelScale& scale) {
  std::vector<ColourBand> bands;
  // Each band takes the next attribute in the order level_bands gives the bands, so the third band
  // gets first_level_attribute + 2.
  int attribute = first_level_attribute;
  for (const LevelBand& band : level_bands(scale)) {
    bands.push_back({attribute++, static_cast<double>(band.nearest_db), static_cast<double>(band.farthest_db)});
  }
  return bands;
}

std::optional<FiguresReport> figures_of_file(const std::string& name, const std::optional<std::string>& bytes) {
  try {
    // Given bytes (the pattern read from standard input), the name is not opened. It is only
    // passed on to read_figures.
    TextFile file = bytes ? TextFile::from_bytes(*bytes) : TextFile::open_for_input(name);
    Unwatched progress;
    return read_figures(file, progress, name).report;
  } catch (const Failure&) {
    // Only a Failure turns into nothing. Any other exception leaves this function.
    return std::nullopt;
  }
}

void PictureLabels::file_opened(const std::string& name) {
  // Each handler returns at once when the screen file does not save, so no chunk or caption is
  // built for nothing.
  if (!screen_file_.saves()) return;
  // At opening only the name is known. figures_read or file_read replaces this list once figures
  // exist.
  screen_file_.set_texts({{"File", name}});
}

void PictureLabels::figures_read(const std::string& name, const FiguresReport& report) {
  if (!screen_file_.saves()) return;
  report_ = report;
  // The copy carries the name given here, so the File chunk shows it whatever name the report
  // holds.
  report_->file = name;
  screen_file_.set_texts(png_texts(*report_));
}

void PictureLabels::file_read(const std::string& name, const std::optional<std::string>& bytes) {
  // Figures already given by figures_read win, and the file is not read again. If a reading fails,
  // report_ stays empty and the chunks set at opening stay.
  if (!screen_file_.saves() || report_) return;
  report_ = figures_of_file(name, bytes);
  if (report_) screen_file_.set_texts(png_texts(*report_));
}

void PictureLabels::picture_drawn(const Screen& screen) {
  if (!choice_.caption || !screen_file_.saves()) return;
  Caption caption;
  // Without figures the caption has no text lines but still gets its colour bands.
  if (report_) caption.lines = caption_lines(*report_, choice_.scale_name);
  caption.bands = choice_.bands;
  caption.text_attribute = choice_.text_attribute;
  auto strip = std::make_unique<Screen>();
  // The strip is drawn on its own screen, and the row count it returns goes to set_caption with
  // it.
  const int rows = draw_caption_strip(*strip, caption);
  screen_file_.set_caption(screen, *strip, rows);
}

}  // namespace kalmur
