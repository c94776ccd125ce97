// The polar plot's run.
#include "driver/polar_sequence.h"

#include <cstdio>

#include "geometry/level_scale.h"
#include "platform/console/font_text.h"

namespace kalmur {

namespace {

// The text is built in a 64-byte buffer, so a value that prints longer than 63 characters is cut
// there; snprintf still ends the text inside the buffer.
std::string formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// A figure the pattern lacks is shown as "n/a" rather than as a number.
std::string figure_or_na(const char* format, const std::optional<double>& value) {
  return value ? formatted(format, *value) : "n/a";
}

// The file's name and title across the top.
void draw_names(Screen& screen, const FiguresReport& report) {
  // Screen::width / 8 characters, one for each 8 pixels across; the file name and title are cut to
  // that length, with the title drawn 16 pixels below the name.
  constexpr std::size_t line_characters = Screen::width / 8;
  draw_font_text(screen, 0, 0, report.file.substr(0, line_characters), polar_text_attribute);
  draw_font_text(screen, 0, 16, report.title.substr(0, line_characters), polar_label_attribute);
}

}  // namespace

// Without an angle in the choice, an azimuth cut is taken at the peak's elevation and an elevation
// cut at the peak's azimuth; a pattern with no peak is cut at 0 degrees.
PolarCut chosen_cut(const PolarChoice& choice, const std::vector<FigureSample>& samples,
                    const PatternFigures& figures) {
  PolarCut cut;
  cut.kind = choice.kind;
  if (choice.kind == CutKind::Azimuth) {
    cut.at_deg = choice.at_deg.value_or(figures.peak ? figures.peak->elevation_deg : 0);
    cut.samples = azimuth_cut(samples, cut.at_deg);
  } else {
    cut.at_deg = choice.at_deg.value_or(figures.peak ? figures.peak->azimuth_deg : 0);
    cut.samples = elevation_cut(samples, cut.at_deg);
  }
  return cut;
}

// Lines appear only for what is known: the frequency, the dBi line (which needs both the peak and
// the labels' 0 dB level) and the peak's direction are left out when missing. An omnidirectional
// pattern gets a word in place of its azimuth width.
std::vector<std::string> short_figure_lines(const FiguresReport& report) {
  const PatternFigures& figures = report.figures;
  std::vector<std::string> lines;
  if (report.labels.frequency_mhz) lines.push_back(formatted("frequency %g MHz", *report.labels.frequency_mhz));
  lines.push_back("peak " + figure_or_na("%.2f dB", figures.peak_db));
  if (const std::optional<double> dbi = peak_dbi(report)) lines.push_back(formatted("   = %.2f dBi", *dbi));
  if (figures.peak) {
    lines.push_back(formatted("   at az %.2f", figures.peak->azimuth_deg) +
                    formatted(" el %.2f", figures.peak->elevation_deg));
  }
  lines.push_back("F/B " + figure_or_na("%.2f dB", figures.front_to_back_db));
  lines.push_back("F/R " + figure_or_na("%.2f dB", figures.front_to_rear_db));
  if (figures.omnidirectional) {
    lines.push_back("-3 dB az omnidirectional");
  } else {
    const std::optional<double> width =
        figures.beamwidth_azimuth ? std::optional(figures.beamwidth_azimuth->width_deg) : std::nullopt;
    lines.push_back("-3 dB az " + figure_or_na("%.2f deg", width));
  }
  const std::optional<double> width =
      figures.beamwidth_elevation ? std::optional(figures.beamwidth_elevation->width_deg) : std::nullopt;
  lines.push_back("-3 dB el " + figure_or_na("%.2f deg", width));
  return lines;
}

void draw_polar_cut(RunState& state, const RunOptions& options) {
  TextFile file = open_pattern_file_for_reading(state, options);
  const FiguresReading reading = read_figures(file, state.progress, state.console.keys.last_reply());
  // The last count is printed even when no frame was due, so the screen holds the final count
  // before it is cleared.
  state.progress.show_count(reading.reading.point_count);
  state.progress.show_waiting_count();
  state.reading = reading.reading;
  // figures_read comes before file_read, the order the notices promise.
  if (options.notices) {
    options.notices->figures_read(reading.report);
    options.notices->file_read(state.reading);
  }

  state.progress.enter(Phase::ScreenClear);
  state.console.text.clear_screen();
  state.progress.enter(Phase::Patches);
  // options.polar is read without a check, so this run must only be started with a polar choice
  // set.
  const PolarCut cut = chosen_cut(*options.polar, reading.samples, reading.report.figures);
  state.cut_samples = static_cast<int>(cut.samples.size());
  draw_names(state.screen, reading.report);
  PolarLabels labels;
  labels.scale_name = scale_name(options.scale);
  labels.figure_lines = short_figure_lines(reading.report);
  const LevelScale scale = options.scale;
  // The lambda holds its own copy of the scale, so the plot does not depend on options staying
  // alive.
  const RadiusFraction fraction = [scale](double below_db) {
    return static_cast<double>(radius_fraction(scale, below_db));
  };
  // A peak given in the options replaces the file's own, except on the Voltage scale. Without
  // either, the plot is set against 0 dB.
  const double peak_db = options.peak_db && options.scale.kind != ScaleKind::Voltage
                            ? *options.peak_db
                            : reading.report.figures.peak_db.value_or(0);
  draw_polar_plot(state.screen, cut, peak_db, fraction, labels);
  // The finished plot is shown only if a frame is due; wait_at_the_end shows the screen in any
  // case.
  state.progress.frame();

  state.progress.enter(Phase::EndStep);
  wait_at_the_end(state, options.notices);
}

}  // namespace kalmur
