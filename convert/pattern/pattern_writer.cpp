// Writing the pattern file. The free text must never be taken for the
// header or hide it: the reader ends a line at a comma, takes a line that
// starts with ANGLE as the header, reads a double quote as the start of a
// quoted item and stops at Ctrl-Z. Commas become semicolons, double quotes
// single ones, control characters blanks, and a line that would start with
// ANGLE is marked as a comment.
#include "convert/pattern/pattern_writer.h"

#include <cstdio>
#include <string_view>

#include "convert/conversion_error.h"

namespace kalmur::convert {

namespace {

constexpr std::string_view line_end = "\r\n";
// Vertical angle in 1-10, azimuth in 15-19, the levels in 28-38, 42-49
// and 56-63: 63 characters, no leading blank.
constexpr const char* sample_format = "%-10.2f    %5d        %11.2f   %8.2f      %8.2f";
constexpr const char* header_format = "%-10s    %5s        %11s   %8s      %8s";
constexpr int sample_width = 63;

std::string free_text(std::string_view text) {
  std::string line;
  for (char c : text) {
    if (c == ',') {
      line += ';';
    } else if (c == '"') {
      line += '\'';
    } else {
      line += c >= ' ' && c <= '~' ? c : ' ';
    }
  }
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  line = line.substr(first, line.find_last_not_of(' ') - first + 1);
  if (line.starts_with("ANGLE")) line = "CM " + line;
  return line;
}

std::string number_text(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::vector<std::string> description_lines(const PatternDescription& description) {
  std::vector<std::string> lines;
  for (const std::string& comment : description.comments) lines.push_back(free_text(comment));
  lines.push_back(free_text("FREQUENCY " + number_text("%g", description.frequency_mhz) + " MHZ   PATTERN TABLE " +
                            std::to_string(description.table_number) + " OF " + description.source_name));
  const std::string largest = number_text("%.2f", description.largest_total_dbi) + " DBI";
  const std::string gain = description.gain == GainKind::Power ? "TOTAL POWER GAIN" : "TOTAL DIRECTIVE GAIN";
  const bool in_dbi = description.scale == LevelScale::Dbi;
  const std::optional<double> sweep_zero_db_at_dbi = in_dbi ? std::nullopt : description.sweep_zero_db_at_dbi;
  if (in_dbi) {
    lines.push_back("LEVELS IN DBI   LARGEST " + gain + " " + largest);
  } else if (sweep_zero_db_at_dbi) {
    lines.push_back("LEVELS IN DB RELATIVE TO THE LARGEST " + gain + " OF THE WHOLE LISTING " +
                    number_text("%.2f", *sweep_zero_db_at_dbi) + " DBI");
    lines.push_back("LARGEST " + gain + " OF THIS TABLE " + largest + " (" +
                    number_text("%.2f", description.largest_total_dbi - *sweep_zero_db_at_dbi) + " DB)");
  } else {
    lines.push_back("LEVELS IN DB RELATIVE TO THE LARGEST " + gain + " OF " + largest);
  }
  if (description.turn_deg != 0) {
    lines.push_back("AZIMUTHS TURNED BY " + std::to_string(description.turn_deg) + " DEG ABOUT THE VERTICAL AXIS");
  }
  // The engine writes no frequency before a table when the deck has no FR
  // card; the label then stays out rather than saying 0 MHz.
  PatternLabels labels;
  if (description.frequency_mhz > 0) labels.frequency_mhz = description.frequency_mhz;
  labels.dbi_at_0_db = in_dbi ? 0.0 : sweep_zero_db_at_dbi.value_or(description.largest_total_dbi);
  labels.gain = description.gain;
  for (std::string& line : label_lines(labels)) lines.push_back(std::move(line));
  return lines;
}

std::string header_line(const std::array<std::string, 3>& gain_names) {
  char line[128];
  std::snprintf(line, sizeof line, header_format, "ANGLE", "AZIM.", free_text(gain_names[0]).c_str(),
                free_text(gain_names[1]).c_str(), free_text(gain_names[2]).c_str());
  return line;
}

void append_sample(std::string& text, double theta_deg, int azimuth_deg, const Levels& levels) {
  char line[128];
  const int width = std::snprintf(line, sizeof line, sample_format, theta_deg, azimuth_deg, levels.first_db,
                                  levels.second_db, levels.total_db);
  if (width != sample_width) {
    throw ConversionError("a level too large for the columns of a pattern file at THETA " +
                          number_text("%g", theta_deg) + " PHI " + std::to_string(azimuth_deg));
  }
  text.append(line, static_cast<std::size_t>(width));
  text += line_end;
}

}  // namespace

std::string pattern_file_text(const PatternGrid& grid, const PatternDescription& description) {
  std::string text;
  text.reserve(grid.rows.size() * samples_per_row * (sample_width + line_end.size()) + 1024);
  for (const std::string& line : description_lines(description)) {
    if (!line.empty()) text.append(line).append(line_end);
  }
  text.append(header_line(description.gain_names)).append(line_end);
  for (const GridRow& row : grid.rows) {
    for (int k = 0; k < samples_per_row; ++k) append_sample(text, row.theta_deg, k * azimuth_step_deg, row.levels[k]);
  }
  return text;
}

}  // namespace kalmur::convert
