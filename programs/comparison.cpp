// Putting two patterns' pictures and figures together.
#include "programs/comparison.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "base/progress.h"
#include "driver/main_sequence.h"
#include "driver/polar_sequence.h"
#include "figures/figures_difference.h"
#include "geometry/level_scale.h"
#include "platform/system/failure.h"
#include "render/caption_strip.h"

namespace kalmur {

namespace {

TextFile opened(const ComparedPattern& pattern) {
  return pattern.bytes ? TextFile::from_bytes(*pattern.bytes) : TextFile::open_for_input(pattern.reply);
}

// A file that cannot be read has no say: its run reports it.
std::optional<float> largest_level_db(const ComparedPattern& pattern) {
  try {
    return pattern_peak_db(pattern.reply, pattern.bytes);
  } catch (const Failure&) {
    return std::nullopt;
  }
}

std::string formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// "name" padded as the figures' text block pads it, then the value.
std::string named_line(std::string name, const std::string& value) {
  name.resize(std::max<std::size_t>(name.size(), 17), ' ');
  return name + value;
}

const FiguresReport& report_of(const ComparedPattern& pattern) { return pattern.reading->report; }

// The larger peak of the figures, and whose it is.
struct LargerPeak {
  double level_db;
  bool of_b;  // A's where both are equal
  const char* whose() const { return of_b ? "B's" : "A's"; }
};
LargerPeak larger_peak(const ComparedPattern& a, const ComparedPattern& b) {
  const double a_db = report_of(a).figures.peak_db.value_or(0), b_db = report_of(b).figures.peak_db.value_or(0);
  return b_db > a_db ? LargerPeak{b_db, true} : LargerPeak{a_db, false};
}

// What the scale line says: voltage draws every level where it lies, the
// other scales against the larger peak.
std::string shared_scale_text(const ComparedPattern& a, const ComparedPattern& b, const ComparisonLook& look) {
  const std::string name = scale_name(look.scale);
  if (look.scale.kind == ScaleKind::Voltage && !look.polar) return name + ", one for both";
  const LargerPeak peak = larger_peak(a, b);
  return name + ", both against " + peak.whose() + " peak, " + formatted("%.2f dB", peak.level_db);
}

// The legend's name of a pattern: its title where that tells it from the
// other (a design changed and run again keeps its title), else its file's.
std::string legend_name(const ComparedPattern& pattern, const ComparedPattern& other) {
  const std::string& title = report_of(pattern).title;
  return title.empty() || title == report_of(other).title ? pattern.name : title;
}

// Both cuts through one angle: the one asked for, or the one through the
// larger peak, so that the curves show the same directions.
PolarChoice shared_cut(const ComparedPattern& a, const ComparedPattern& b, const PolarChoice& asked) {
  PolarChoice choice = asked;
  if (choice.at_deg) return choice;
  const PatternFigures& higher = report_of(larger_peak(a, b).of_b ? b : a).figures;
  if (!higher.peak) return choice;
  choice.at_deg = choice.kind == CutKind::Azimuth ? higher.peak->elevation_deg : higher.peak->azimuth_deg;
  return choice;
}

// The plot of both cuts, on a screen of its own in the start-up palette.
std::unique_ptr<Screen> polar_comparison_screen(const ComparedPattern& a, const ComparedPattern& b,
                                                const ComparisonLook& look) {
  const PolarChoice choice = shared_cut(a, b, *look.polar);
  ComparedCut first{chosen_cut(choice, a.reading->samples, report_of(a).figures), polar_curve_attribute,
                    legend_name(a, b)};
  ComparedCut second{chosen_cut(choice, b.reading->samples, report_of(b).figures), polar_second_curve_attribute,
                     legend_name(b, a)};
  const LargerPeak peak = larger_peak(a, b);
  ComparisonLabels labels;
  labels.scale_name = scale_name(look.scale);
  labels.outer_ring = formatted("outer ring %.2f dB, ", peak.level_db) + peak.whose() + " peak";
  const LevelScale scale = look.scale;
  const RadiusFraction fraction = [scale](double below_db) {
    return static_cast<double>(radius_fraction(scale, below_db));
  };
  auto screen = std::make_unique<Screen>();
  draw_polar_comparison(*screen, first, second, peak.level_db, fraction, labels);
  return screen;
}

}  // namespace

std::optional<FiguresReading> compared_reading(const ComparedPattern& pattern,
                                               const std::optional<std::string>& title) {
  try {
    TextFile file = opened(pattern);
    Unwatched progress;
    return read_figures(file, progress, pattern.bytes ? pattern.name : pattern.reply, title);
  } catch (const Failure&) {
    return std::nullopt;
  }
}

float shared_peak_db(const ComparedPattern& a, const ComparedPattern& b) {
  const std::optional<float> a_db = largest_level_db(a), b_db = largest_level_db(b);
  if (a_db && b_db) return std::max(*a_db, *b_db);
  return a_db.value_or(b_db.value_or(0.0f));
}

std::string comparison_picture_name(const std::string& a, const std::string& b, std::string_view program) {
  auto stem = [program](const std::string& file) {
    if (file == "-") return std::string(program);
    const std::filesystem::path name = std::filesystem::path(file).filename();
    if (name.empty() || name == "." || name == "..") return std::string("pattern");
    return name.stem().string();
  };
  return stem(a) + "_vs_" + stem(b) + ".png";
}

std::vector<std::string> comparison_lines(const ComparedPattern& a, const ComparedPattern& b,
                                          const ComparisonLook& look) {
  std::vector<std::string> lines{"differences, B - A", named_line("A", a.name), named_line("B", b.name)};
  for (const std::string& line : difference_lines(figures_difference(report_of(a), report_of(b)))) {
    lines.push_back(line);
  }
  lines.push_back(named_line("scale", shared_scale_text(a, b, look)));
  return lines;
}

ComposedImage comparison_picture(const ComparedPattern& a, const ComparedPattern& b, const ComparisonLook& look) {
  Caption caption;
  caption.lines = comparison_lines(a, b, look);
  caption.text_attribute = look.text_attribute;
  auto differences = std::make_unique<Screen>();
  const int difference_rows = draw_caption_strip(*differences, caption);
  const CaptionedPicture& left = a.picture;
  const CaptionedPicture& right = b.picture;
  const int caption_rows = std::max(left.strip_rows, right.strip_rows);
  constexpr int half = Screen::width;
  if (look.polar) {
    // One plot of both, the differences beside it, both captions under them.
    const std::unique_ptr<Screen> plot = polar_comparison_screen(a, b, look);
    ComposedImage image(2 * half, Screen::height + caption_rows, plot->palette());
    image.place(*plot, Screen::height, 0, 0);
    image.place(*differences, difference_rows, half, 0);
    image.place(*left.strip, left.strip_rows, 0, Screen::height);
    image.place(*right.strip, right.strip_rows, half, Screen::height);
    return image;
  }
  // Both runs chose their palette from the same options: A's is B's.
  ComposedImage image(2 * half, Screen::height + caption_rows + difference_rows, left.picture->palette());
  image.place(*left.picture, Screen::height, 0, 0);
  image.place(*right.picture, Screen::height, half, 0);
  image.place(*left.strip, left.strip_rows, 0, Screen::height);
  image.place(*right.strip, right.strip_rows, half, Screen::height);
  image.place(*differences, difference_rows, 0, Screen::height + caption_rows);
  return image;
}

std::vector<PngText> comparison_texts(const ComparedPattern& a, const ComparedPattern& b,
                                      const ComparisonLook& look) {
  std::string description;
  for (const std::string& line : comparison_lines(a, b, look)) description += line + "\n";
  const FiguresReport reports[] = {report_of(a), report_of(b)};
  return {{"File A", report_of(a).file},
          {"File B", report_of(b).file},
          {"Description", description},
          {"Figures", figures_json(reports)}};
}

}  // namespace kalmur
