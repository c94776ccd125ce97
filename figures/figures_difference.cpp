// Working out and telling the changes between two patterns' figures.
#include "figures/figures_difference.h"

#include <cmath>
#include <cstdio>

namespace kalmur {

namespace {

// A figure of one pattern; without it, what the pattern is instead
// ("omnidirectional"), where that says why.
struct Figure {
  std::optional<double> value;
  // Left empty where the pattern simply lacks the figure; change_of compares this text between A
  // and B.
  std::string instead = {};
};

std::string why_one_has_none(const char* which, const Figure& figure) {
  return std::string(which) + (figure.instead.empty() ? " has none" : " is " + figure.instead);
}

// With both values the change is B - A. With one, the missing side is named along with its reason,
// e.g. A omnidirectional and B 60 degrees gives "A is omnidirectional". With neither, "both are
// ..." is used only when both give the same non-empty reason.
FigureChange change_of(const Figure& a, const Figure& b) {
  if (a.value && b.value) return {*b.value - *a.value, {}};
  if (a.value) return {std::nullopt, why_one_has_none("B", b)};
  if (b.value) return {std::nullopt, why_one_has_none("A", a)};
  if (!a.instead.empty() && a.instead == b.instead) return {std::nullopt, "both are " + a.instead};
  return {std::nullopt, "neither has one"};
}

std::optional<double> width_of(const std::optional<Beamwidth>& beamwidth) {
  return beamwidth ? std::optional(beamwidth->width_deg) : std::nullopt;
}

// An omnidirectional pattern carries that word instead of a width, so its change explains why
// there is none.
Figure azimuth_width(const PatternFigures& figures) {
  if (figures.omnidirectional) return {std::nullopt, "omnidirectional"};
  return {width_of(figures.beamwidth_azimuth)};
}

Figure peak_azimuth(const PatternFigures& figures) {
  return {figures.peak ? std::optional(figures.peak->azimuth_deg) : std::nullopt};
}

Figure peak_elevation(const PatternFigures& figures) {
  return {figures.peak ? std::optional(figures.peak->elevation_deg) : std::nullopt};
}

// An azimuth's change is the short way round: from 350 to 10 is +20.
FigureChange turn_of(FigureChange change) {
  // std::remainder brings the difference into -180..180: 10 - 350 = -340 becomes -340 + 360 = 20.
  if (change.b_minus_a) change.b_minus_a = std::remainder(*change.b_minus_a, 360.0);
  // A difference of 540 gives -180, since remainder rounds ties to even, while 180 stays 180.
  // Folding -180 into 180 gives each half turn one sign.
  if (change.b_minus_a == -180.0) change.b_minus_a = 180.0;
  return change;
}

// "+3.00", "-0.25"; a change that rounds to nothing is "0.00".
std::string signed_hundredths(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%+.2f", value);
  const std::string shown = text;
  // A small negative change such as -0.004 prints as "-0.00", and a small positive one as "+0.00";
  // both show as "0.00".
  return shown == "+0.00" || shown == "-0.00" ? "0.00" : shown;
}

std::string line(const char* name, const FigureChange& change, const char* unit) {
  std::string text = name;
  // Names are padded to 17 characters so the changes line up in one column.
  text.append(17 - text.size(), ' ');
  if (!change.b_minus_a) return text + "n/a (" + change.why_none + ")";
  return text + signed_hundredths(*change.b_minus_a) + " " + unit;
}

}  // namespace

// The elevation beamwidth has no omnidirectional case, and only the peak azimuth is taken the
// short way round; the peak elevation is a plain difference.
FiguresDifference figures_difference(const FiguresReport& a, const FiguresReport& b) {
  const PatternFigures& one = a.figures;
  const PatternFigures& other = b.figures;
  FiguresDifference difference;
  difference.peak_db = change_of({one.peak_db}, {other.peak_db});
  difference.peak_dbi = change_of({peak_dbi(a)}, {peak_dbi(b)});
  difference.front_to_back_db = change_of({one.front_to_back_db}, {other.front_to_back_db});
  difference.front_to_rear_db = change_of({one.front_to_rear_db}, {other.front_to_rear_db});
  difference.beamwidth_azimuth_deg = change_of(azimuth_width(one), azimuth_width(other));
  difference.beamwidth_elevation_deg =
      change_of({width_of(one.beamwidth_elevation)}, {width_of(other.beamwidth_elevation)});
  difference.peak_azimuth_deg = turn_of(change_of(peak_azimuth(one), peak_azimuth(other)));
  difference.peak_elevation_deg = change_of(peak_elevation(one), peak_elevation(other));
  return difference;
}

// One line per figure, always eight, in this fixed order.
std::vector<std::string> difference_lines(const FiguresDifference& difference) {
  return {
      line("peak", difference.peak_db, "dB"),
      line("peak in dBi", difference.peak_dbi, "dB"),
      line("front-to-back", difference.front_to_back_db, "dB"),
      line("front-to-rear", difference.front_to_rear_db, "dB"),
      line("-3 dB azimuth", difference.beamwidth_azimuth_deg, "deg"),
      line("-3 dB elevation", difference.beamwidth_elevation_deg, "deg"),
      line("peak azimuth", difference.peak_azimuth_deg, "deg"),
      line("peak elevation", difference.peak_elevation_deg, "deg"),
  };
}

}  // namespace kalmur
