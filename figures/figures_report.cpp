// Printing the figures. JSON through a JSON library, so that any title or
// file name comes out escaped.
#include "figures/figures_report.h"

#include <cstdio>

#include <nlohmann/json.hpp>

namespace kalmur {

namespace {

// Keys in the order the documentation lists them.
using Json = nlohmann::ordered_json;

constexpr const char* not_known = "n/a";

std::string format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// -0.00 is 0.00 to a reader.
std::string hundredths(double value) {
  std::string text = format("%.2f", value);
  // A level such as -0.004 prints as "-0.00" and is shown as "0.00".
  return text == "-0.00" ? "0.00" : text;
}

// Angles to hundredths without the zeros after them: 25, 61.25.
std::string angle(double value) {
  // Trailing zeros are removed and then a bare point: "25.00" gives "25", "60.50" gives "60.5".
  // The point stops the trim, so "100.00" gives "100" and "0.00" gives "0".
  std::string text = hundredths(value);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

std::string degrees(double value) { return angle(value) + " deg"; }

// No angles give "none" and one gives that angle alone. More give the first and last, with the
// step where the spacing is even and "uneven steps" where it is not.
std::string range_text(const AngleRange& range) {
  if (range.count == 0) return "none";
  if (range.count == 1) return degrees(range.first_deg);
  std::string text = angle(range.first_deg) + " to " + angle(range.last_deg);
  return text + (range.step_deg ? " step " + degrees(*range.step_deg) : " deg in uneven steps");
}

std::string level_text(const std::optional<double>& level_db) {
  return level_db ? hundredths(*level_db) + " dB" : not_known;
}

// The text for figures.peak is built whenever peak_db is present, so the two must come together.
// The dBi part, and the gain's name after it, appear only where the labels give the 0 dB level.
std::string peak_text(const FiguresReport& report) {
  const PatternFigures& figures = report.figures;
  if (!figures.peak_db) return not_known;
  std::string text = hundredths(*figures.peak_db) + " dB";
  if (const std::optional<double> dbi = peak_dbi(report)) {
    // Piece by piece: GCC 12 warns wrongly about " = " + text.
    text += " = ";
    text += hundredths(*dbi);
    text += " dBi";
    if (report.labels.gain) text.append(" ").append(gain_name(*report.labels.gain));
  }
  text += " at azimuth ";
  text += degrees(figures.peak->azimuth_deg);
  text += ", elevation ";
  return text + degrees(figures.peak->elevation_deg);
}

// e.g. "60 deg (from 330 to 30)": the width with the two edge angles it spans.
std::string beamwidth_text(const std::optional<Beamwidth>& beamwidth) {
  if (!beamwidth) return not_known;
  return degrees(beamwidth->width_deg) + " (from " + angle(beamwidth->from_deg) + " to " +
         angle(beamwidth->to_deg) + ")";
}

std::string azimuth_beamwidth_text(const PatternFigures& figures) {
  if (figures.omnidirectional) return "omnidirectional (never 3 dB below the peak)";
  return beamwidth_text(figures.beamwidth_azimuth);
}

// A missing figure becomes JSON null, so every key is present in each object.
Json optional_number(const std::optional<double>& value) {
  return value ? Json(*value) : Json(nullptr);
}

Json width_of(const std::optional<Beamwidth>& beamwidth) {
  return beamwidth ? Json(beamwidth->width_deg) : Json(nullptr);
}

// ordered_json keeps the keys in the order they are listed here; peak_dbi is null unless both the
// peak and the 0 dB level are known.
Json json_of(const FiguresReport& report) {
  const PatternFigures& figures = report.figures;
  const std::optional<Direction>& peak = figures.peak;
  return {
      {"file", report.file},
      {"title", report.title},
      {"frequency_mhz", optional_number(report.labels.frequency_mhz)},
      {"peak_dbi", optional_number(peak_dbi(report))},
      {"samples", figures.samples},
      {"peak_db", optional_number(figures.peak_db)},
      {"peak_azimuth", peak ? Json(peak->azimuth_deg) : Json(nullptr)},
      {"peak_elevation", peak ? Json(peak->elevation_deg) : Json(nullptr)},
      {"front_to_back_db", optional_number(figures.front_to_back_db)},
      {"front_to_rear_db", optional_number(figures.front_to_rear_db)},
      {"beamwidth_azimuth", width_of(figures.beamwidth_azimuth)},
      {"beamwidth_elevation", width_of(figures.beamwidth_elevation)},
      {"omnidirectional", figures.omnidirectional},
  };
}

// Text that is not UTF-8 (a title in an old code page) is kept, its odd
// bytes replaced, rather than refused.
std::string dumped(const Json& json) {
  // Indent -1 gives one compact line with a newline added, and ensure_ascii false keeps non-ASCII
  // text as UTF-8. The replace handler puts U+FFFD where bytes are not valid UTF-8 instead of
  // throwing.
  return json.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace

// The labels' 0 dB level is added to the peak: -2.5 dB with 0 dB at 7.1 dBi gives 4.6 dBi.
std::optional<double> peak_dbi(const FiguresReport& report) {
  if (!report.figures.peak_db || !report.labels.dbi_at_0_db) return std::nullopt;
  return *report.figures.peak_db + *report.labels.dbi_at_0_db;
}

// Each line starts with the indent and a name padded to 17 characters, then the value and a
// newline.
std::string figures_text(const FiguresReport& report, TextLines which, std::string_view indent) {
  const PatternFigures& figures = report.figures;
  const std::optional<double>& frequency = report.labels.frequency_mhz;
  const std::pair<const char*, std::string> lines[] = {
      {"file", report.file},
      {"title", report.title},
      {"frequency", frequency ? format("%g", *frequency) + " MHz" : not_known},
      {"samples", std::to_string(figures.samples)},
      {"vertical angles", range_text(figures.vertical_angles)},
      {"azimuths", range_text(figures.azimuths)},
      {"peak", peak_text(report)},
      {"front-to-back", level_text(figures.front_to_back_db)},
      {"front-to-rear", level_text(figures.front_to_rear_db)},
      {"-3 dB azimuth", azimuth_beamwidth_text(figures)},
      {"-3 dB elevation", beamwidth_text(figures.beamwidth_elevation)},
  };
  std::string text;
  // With any choice other than TextLines::All, the first two lines (file and title) are skipped,
  // so the text begins at the frequency.
  for (const auto& [name, value] : std::span(lines).subspan(which == TextLines::All ? 0 : 2)) {
    text += indent;
    text += name;
    text.append(17 - std::string_view(name).size(), ' ');
    text += value + "\n";
  }
  return text;
}

std::string figures_json(const FiguresReport& report) { return dumped(json_of(report)); }

// One JSON array, one object per report in the order given, written on a single line.
std::string figures_json(std::span<const FiguresReport> reports) {
  Json array = Json::array();
  for (const FiguresReport& report : reports) array.push_back(json_of(report));
  return dumped(array);
}

}  // namespace kalmur
