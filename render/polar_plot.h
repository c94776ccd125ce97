// A cut through a pattern drawn as a 2-D polar plot on the screen: rings
// labelled in dB below the pattern's peak, spokes with their angles, the
// curve of the levels along the cut, its -3 dB points and the figures
// beside it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "figures/pattern_figures.h"
#include "platform/raster/screen.h"

namespace kalmur {

// Which cut: the azimuth circle at an elevation, or the vertical circle
// through an azimuth (and on over the zenith through the opposite one).
enum class CutKind { Azimuth, Elevation };

// The cut the user asks for: without the angle, the one through the
// pattern's peak.
struct PolarChoice {
  CutKind kind = CutKind::Azimuth;
  std::optional<double> at_deg;
};

struct PolarCut {
  CutKind kind = CutKind::Azimuth;
  double at_deg = 0;               // the elevation of an azimuth cut, the azimuth of a vertical one
  std::vector<CutSample> samples;  // along the cut, as the figures walk it
};

// The fraction of the outer ring at which a level `below_peak_db` dB under
// the pattern's peak is drawn, 0 to 1.
using RadiusFraction = std::function<double(double below_peak_db)>;

// The voltage scale: the amplitude against the peak's, 10^(-d / 20).
double voltage_fraction(double below_peak_db);

// Where the plot lies: angle 0 to the right of the centre, angles growing
// counter-clockwise (an azimuth cut seen from above, a vertical cut with
// the zenith at the top).
struct PolarFrame {
  int centre_x = 200, centre_y = 264;
  int radius = 168;  // the outer ring, the peak's level
};

// The pixel of a point `fraction` of the outer ring out at `angle_deg`.
struct PlotPixel {
  int x, y;
  bool operator==(const PlotPixel&) const = default;
};
PlotPixel polar_pixel(const PolarFrame& frame, double angle_deg, double fraction);

// Colours of the plot, from the start-up palette.
constexpr int polar_grid_attribute = 8;    // dark grey rings and spokes
constexpr int polar_label_attribute = 7;   // light grey angles and ring levels
constexpr int polar_curve_attribute = 14;  // yellow
constexpr int polar_mark_attribute = 12;   // light red -3 dB points
constexpr int polar_text_attribute = 15;   // white headings and figures
constexpr int polar_second_curve_attribute = 11;  // light cyan: the second pattern of a comparison

// What the plot puts beside the curve.
struct PolarLabels {
  std::string scale_name = "voltage";
  std::vector<std::string> figure_lines;  // the pattern's figures, short enough for the column
};

// The -3 dB points of the cut: where the curve first falls more than 3 dB
// below the cut's own largest level on either side of it, as the figures
// find a beamwidth (angles along the cut; `to` may pass 360).
std::optional<Beamwidth> cut_half_power_points(const PolarCut& cut);

// Draws the plot on a cleared screen. `peak_db` is the pattern's peak, the
// outer ring. Returns the cut's -3 dB points, if it has them.
std::optional<Beamwidth> draw_polar_plot(Screen& screen, const PolarCut& cut, double peak_db,
                                         const RadiusFraction& fraction, const PolarLabels& labels,
                                         const PolarFrame& frame = {});

// One pattern's cut in a comparison: its curve's colour and the name the
// legend gives it.
struct ComparedCut {
  PolarCut cut;
  int attribute = polar_curve_attribute;
  std::string name;
};

// What the comparison's column says besides the legend.
struct ComparisonLabels {
  std::string scale_name = "voltage";
  std::string outer_ring;  // what the outer ring stands for: the larger peak, and whose
};

// Draws the cuts of two patterns on one plot on a cleared screen, against
// one peak `peak_db` (the larger pattern's, so the smaller draws inside),
// each curve in its colour with its -3 dB points, and a legend naming
// them in their colours.
void draw_polar_comparison(Screen& screen, const ComparedCut& first, const ComparedCut& second, double peak_db,
                           const RadiusFraction& fraction, const ComparisonLabels& labels,
                           const PolarFrame& frame = {});

}  // namespace kalmur
