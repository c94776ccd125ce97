// The polar plot: the grid first, then the curve over it, the -3 dB points
// over the curve, and the text around them.
#include "render/polar_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <tuple>

#include "platform/console/console_font.h"
#include "platform/console/font_text.h"

namespace kalmur {

namespace {

constexpr double falls_by_db = 3;
// Ring levels tried, in dB below the peak; a ring is drawn where it lies
// far enough inside the one before to carry its label.
constexpr double ring_levels_db[] = {0, 3, 6, 10, 15, 20, 30, 40, 50, 60};
constexpr double least_ring_gap = 0.1;  // of the outer ring: a label's height
constexpr double least_ring = 0.06;
constexpr int spoke_step_deg = 30;
constexpr int glyph_height = ConsoleFont::glyph_height;

std::string formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

// Every pixel of the circle, or every other one: the angle step makes
// neighbouring points at most a pixel apart.
void draw_circle(Screen& screen, const PolarFrame& frame, double fraction, bool dotted) {
  const double radius_px = fraction * frame.radius;
  const int steps = std::max(8, static_cast<int>(std::ceil(2 * std::numbers::pi * radius_px)));
  for (int step = 0; step < steps; step += dotted ? 3 : 1) {
    const PlotPixel pixel = polar_pixel(frame, 360.0 * step / steps, fraction);
    screen.set_pixel(pixel.x, pixel.y, polar_grid_attribute);
  }
}

// The distance between a cut's first and last sample round the back of
// the circle, against the largest step between neighbours: a cut that
// goes all round is closed.
bool goes_all_round(const std::vector<CutSample>& samples) {
  if (samples.size() < 3) return false;
  double largest_step = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    largest_step = std::max(largest_step, samples[i].angle_deg - samples[i - 1].angle_deg);
  }
  return samples.front().angle_deg + 360 - samples.back().angle_deg <= largest_step + 1e-9;
}

void draw_grid(Screen& screen, const PolarFrame& frame, const RadiusFraction& fraction) {
  double last_drawn = 2;
  for (const double below_db : ring_levels_db) {
    const double ring = std::clamp(fraction(below_db), 0.0, 1.0);
    if (ring < least_ring) break;
    if (last_drawn - ring < least_ring_gap) continue;
    draw_circle(screen, frame, ring, below_db != 0);
    // Below the centre, where a pattern over ground leaves the plot empty,
    // just inside the ring.
    const PlotPixel label = polar_pixel(frame, 270, ring);
    const std::string text = below_db == 0 ? "0 dB" : formatted("-%g", below_db);
    draw_font_text(screen, label.x + 3, label.y - glyph_height, text, polar_label_attribute);
    last_drawn = ring;
  }
  for (int angle = 0; angle < 360; angle += spoke_step_deg) {
    for (int step = 0; step <= frame.radius; step += 3) {
      const PlotPixel dot = polar_pixel(frame, angle, static_cast<double>(step) / frame.radius);
      screen.set_pixel(dot.x, dot.y, polar_grid_attribute);
    }
    // The angle just outside the outer ring, centred on the spoke's end.
    const std::string text = std::to_string(angle);
    const PlotPixel at = polar_pixel(frame, angle, 1 + 14.0 / frame.radius);
    draw_font_text(screen, at.x - font_text_width(text) / 2, at.y - glyph_height / 2, text, polar_label_attribute);
  }
}

PlotPixel curve_pixel(const PolarFrame& frame, const CutSample& sample, double peak_db, const RadiusFraction& fraction) {
  return polar_pixel(frame, sample.angle_deg, std::clamp(fraction(peak_db - sample.level_db), 0.0, 1.0));
}

void draw_curve(Screen& screen, const PolarFrame& frame, const PolarCut& cut, double peak_db,
                const RadiusFraction& fraction, int attribute = polar_curve_attribute) {
  const std::vector<CutSample>& samples = cut.samples;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const PlotPixel to = curve_pixel(frame, samples[i], peak_db, fraction);
    if (i == 0) {
      screen.set_pixel(to.x, to.y, attribute);
      continue;
    }
    const PlotPixel from = curve_pixel(frame, samples[i - 1], peak_db, fraction);
    screen.line(from.x, from.y, to.x, to.y, attribute);
  }
  if (goes_all_round(samples)) {
    const PlotPixel from = curve_pixel(frame, samples.back(), peak_db, fraction);
    const PlotPixel to = curve_pixel(frame, samples.front(), peak_db, fraction);
    screen.line(from.x, from.y, to.x, to.y, attribute);
  }
}

// A box of five by five pixels round each -3 dB point.
void draw_marks(Screen& screen, const PolarFrame& frame, const Beamwidth& points, double line_below_peak_db,
                const RadiusFraction& fraction) {
  const double ring = std::clamp(fraction(line_below_peak_db), 0.0, 1.0);
  for (const double angle : {points.from_deg, points.to_deg}) {
    const PlotPixel at = polar_pixel(frame, angle, ring);
    screen.filled_box(at.x - 2, at.y - 2, at.x + 2, at.y + 2, polar_mark_attribute);
  }
}

// The cut's -3 dB points, marked where they lie against the plot's peak.
std::optional<Beamwidth> draw_half_power_marks(Screen& screen, const PolarFrame& frame, const PolarCut& cut,
                                               double peak_db, const RadiusFraction& fraction) {
  const std::optional<Beamwidth> points = cut_half_power_points(cut);
  if (points) {
    const double cut_peak_db =
        std::max_element(cut.samples.begin(), cut.samples.end(), [](const CutSample& a, const CutSample& b) {
          return a.level_db < b.level_db;
        })->level_db;
    draw_marks(screen, frame, *points, peak_db - cut_peak_db + falls_by_db, fraction);
  }
  return points;
}

// The heading above the column: which cut, and where.
std::vector<std::string> heading_of(const PolarCut& cut) {
  if (cut.kind == CutKind::Azimuth) return {"azimuth cut", formatted("at elevation %.2f deg", cut.at_deg)};
  return {"vertical cut", formatted("through azimuth %.2f deg", cut.at_deg)};
}

void draw_column(Screen& screen, const PolarFrame& frame, const PolarCut& cut, const PolarLabels& labels,
                 const std::optional<Beamwidth>& points) {
  const int x = frame.centre_x + frame.radius + 40;
  int y = frame.centre_y - frame.radius;
  auto line = [&](const std::string& text, int attribute) {
    draw_font_text(screen, x, y, text, attribute);
    y += glyph_height;
  };
  for (const std::string& text : heading_of(cut)) line(text, polar_text_attribute);
  line(std::to_string(cut.samples.size()) + " samples", polar_text_attribute);
  y += glyph_height;
  line(points ? formatted("-3 dB width %.2f deg", points->to_deg - points->from_deg) : "-3 dB width n/a",
       polar_mark_attribute);
  if (points) {
    line(formatted("  from %.2f", points->from_deg) + formatted(" to %.2f", points->to_deg), polar_mark_attribute);
  }
  line("scale " + labels.scale_name, polar_label_attribute);
  y += glyph_height;
  for (const std::string& text : labels.figure_lines) line(text, polar_text_attribute);
}

}  // namespace

double voltage_fraction(double below_peak_db) { return std::pow(10.0, -below_peak_db / 20); }

PlotPixel polar_pixel(const PolarFrame& frame, double angle_deg, double fraction) {
  const double radius_px = fraction * frame.radius;
  return {frame.centre_x + static_cast<int>(std::lround(radius_px * std::cos(radians(angle_deg)))),
          frame.centre_y - static_cast<int>(std::lround(radius_px * std::sin(radians(angle_deg))))};
}

std::optional<Beamwidth> cut_half_power_points(const PolarCut& cut) {
  const std::vector<CutSample>& samples = cut.samples;
  if (samples.size() < 3) return std::nullopt;
  const auto n = static_cast<std::ptrdiff_t>(samples.size());
  const bool closed = cut.kind == CutKind::Azimuth;
  // The first of the largest levels; on a cut with ends, one inside it
  // where there is one (a dipole's vertical cut peaks at both ends and over
  // the zenith), since a walk from an end has nowhere to go.
  const double largest_db =
      std::max_element(samples.begin(), samples.end(), [](const CutSample& a, const CutSample& b) {
        return a.level_db < b.level_db;
      })->level_db;
  std::ptrdiff_t peak = -1;
  for (std::ptrdiff_t at = 0; at < n; ++at) {
    if (samples[static_cast<std::size_t>(at)].level_db != largest_db) continue;
    if (peak < 0) peak = at;
    if (!closed && (peak == 0 || peak == n - 1) && at != 0 && at != n - 1) peak = at;
  }
  const double line_db = largest_db - falls_by_db;
  // The angle of the crossing one way, unwrapped from the peak's angle.
  auto crossing = [&](int way) -> std::optional<double> {
    double previous_angle = samples[static_cast<std::size_t>(peak)].angle_deg;
    double previous_db = samples[static_cast<std::size_t>(peak)].level_db;
    for (std::ptrdiff_t step = 1; step < n; ++step) {
      std::ptrdiff_t at = peak + way * step;
      double turns = 0;
      if (closed) {
        turns = at < 0 ? -360 : at >= n ? 360 : 0;
        at = (at % n + n) % n;
      }
      if (at < 0 || at >= n) return std::nullopt;
      const CutSample& sample = samples[static_cast<std::size_t>(at)];
      const double angle = sample.angle_deg + turns;
      if (sample.level_db < line_db) {
        return previous_angle + (angle - previous_angle) * (previous_db - line_db) / (previous_db - sample.level_db);
      }
      previous_angle = angle;
      previous_db = sample.level_db;
    }
    return std::nullopt;
  };
  const std::optional<double> down = crossing(-1), up = crossing(+1);
  if (!down || !up) return std::nullopt;
  return Beamwidth{*up - *down, *down, *up};
}

std::optional<Beamwidth> draw_polar_plot(Screen& screen, const PolarCut& cut, double peak_db,
                                         const RadiusFraction& fraction, const PolarLabels& labels,
                                         const PolarFrame& frame) {
  draw_grid(screen, frame, fraction);
  draw_curve(screen, frame, cut, peak_db, fraction);
  const std::optional<Beamwidth> points = draw_half_power_marks(screen, frame, cut, peak_db, fraction);
  draw_column(screen, frame, cut, labels, points);
  return points;
}

namespace {

constexpr int legend_sample_px = 16;

// A piece of the curve's colour, then "A name" cut to what fits beside it.
void draw_legend_entry(Screen& screen, int x, int y, const std::string& letter, const ComparedCut& compared) {
  screen.filled_box(x, y + glyph_height / 2 - 1, x + legend_sample_px - 1, y + glyph_height / 2, compared.attribute);
  const int text_x = x + legend_sample_px + ConsoleFont::glyph_width;
  const std::size_t fits = static_cast<std::size_t>((Screen::width - text_x) / ConsoleFont::glyph_width);
  draw_font_text(screen, text_x, y, (letter + " " + compared.name).substr(0, fits), compared.attribute);
}

void draw_comparison_column(Screen& screen, const PolarFrame& frame, const ComparedCut& first,
                            const ComparedCut& second, const ComparisonLabels& labels,
                            const std::optional<Beamwidth>& first_points,
                            const std::optional<Beamwidth>& second_points) {
  const int x = frame.centre_x + frame.radius + 40;
  int y = frame.centre_y - frame.radius;
  auto line = [&](const std::string& text, int attribute) {
    draw_font_text(screen, x, y, text, attribute);
    y += glyph_height;
  };
  for (const std::string& text : heading_of(first.cut)) line(text, polar_text_attribute);
  y += glyph_height;
  draw_legend_entry(screen, x, y, "A", first);
  y += glyph_height;
  draw_legend_entry(screen, x, y, "B", second);
  y += 2 * glyph_height;
  for (const auto& [letter, compared, points] :
       {std::tuple{"A", &first, &first_points}, std::tuple{"B", &second, &second_points}}) {
    const std::string width = *points ? formatted("%.2f deg", (*points)->to_deg - (*points)->from_deg) : "n/a";
    line(std::string(letter) + " " + std::to_string(compared->cut.samples.size()) + " samples", compared->attribute);
    line(std::string(letter) + " -3 dB width " + width, compared->attribute);
  }
  y += glyph_height;
  line("scale " + labels.scale_name, polar_label_attribute);
  if (!labels.outer_ring.empty()) line(labels.outer_ring, polar_label_attribute);
}

}  // namespace

void draw_polar_comparison(Screen& screen, const ComparedCut& first, const ComparedCut& second, double peak_db,
                           const RadiusFraction& fraction, const ComparisonLabels& labels,
                           const PolarFrame& frame) {
  draw_grid(screen, frame, fraction);
  draw_curve(screen, frame, first.cut, peak_db, fraction, first.attribute);
  draw_curve(screen, frame, second.cut, peak_db, fraction, second.attribute);
  const std::optional<Beamwidth> first_points = draw_half_power_marks(screen, frame, first.cut, peak_db, fraction);
  const std::optional<Beamwidth> second_points = draw_half_power_marks(screen, frame, second.cut, peak_db, fraction);
  draw_comparison_column(screen, frame, first, second, labels, first_points, second_points);
}

}  // namespace kalmur
