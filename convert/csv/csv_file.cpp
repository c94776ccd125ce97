// The CSV reader takes what spreadsheets write: any of the three
// separators, blank lines, comment lines and comments after the fields.
#include "convert/csv/csv_file.h"

#include <cmath>

#include "convert/conversion_error.h"
#include "convert/text_lines.h"

namespace kalmur::convert {

namespace {

// As the listing and the pattern file keep angles.
constexpr double largest_angle_deg = 32767;

// "# frequency_mhz: 14.2" and "# gain: directive", where they are.
void read_comment(PatternTable& table, std::string_view line, int line_number) {
  // The comment is read wherever `#` stands, after fields too; a comment without a colon, or with
  // an unknown key, is passed over without error.
  const std::size_t hash = line.find('#');
  if (hash == std::string_view::npos) return;
  const std::string_view comment = trimmed(line.substr(hash + 1));
  const std::size_t colon = comment.find(':');
  if (colon == std::string_view::npos) return;
  const std::string key = upper(trimmed(comment.substr(0, colon)));
  const std::string_view value = trimmed(comment.substr(colon + 1));
  if (key == "FREQUENCY_MHZ") {
    const std::optional<double> frequency = finite_number(value);
    // A frequency of 0 passes; only a negative or non-finite one throws.
    if (!frequency || *frequency < 0) {
      throw ConversionError("the frequency \"" + std::string(value) + "\" is not a number of MHz", line_number);
    }
    table.frequency_mhz = *frequency;
  } else if (key == "GAIN") {
    // Any value other than "directive", in any case, gives Power, so a misspelt value is taken
    // silently as power gain.
    table.gain = upper(value) == "DIRECTIVE" ? GainKind::Directive : GainKind::Power;
  }
}

void check_header(std::string_view line, int line_number) {
  if (!is_csv_header(line)) {
    throw ConversionError("the first line is \"" + std::string(line) + "\", not the header theta,phi,gain_dbi",
                          line_number);
  }
}

double field_number(std::string_view field, int line_number, std::string_view what) {
  const std::optional<double> value = finite_number(field);
  if (!value) {
    throw ConversionError(std::string(what) + " \"" + std::string(field) + "\" is not a finite number", line_number);
  }
  return *value;
}

PatternSample sample_in(std::string_view line, int line_number) {
  const std::vector<std::string_view> fields = csv_fields(line);
  if (fields.size() != 3) {
    throw ConversionError("a line of " + std::to_string(fields.size()) + " fields: each takes theta, phi and gain_dbi",
                          line_number);
  }
  const double theta = field_number(fields[0], line_number, "theta");
  const double phi = field_number(fields[1], line_number, "phi");
  // The fabs test bounds negative angles too, so -32767 through 32767 pass; theta and phi are
  // checked before the gain field is read, so a bad angle is reported first.
  if (std::fabs(theta) > largest_angle_deg || std::fabs(phi) > largest_angle_deg) {
    throw ConversionError("an angle beyond 32767 degrees", line_number);
  }
  return total_only(theta, phi, field_number(fields[2], line_number, "gain_dbi"));
}

}  // namespace

std::string_view without_comment(std::string_view line) { return trimmed(line.substr(0, line.find('#'))); }

bool is_csv_header(std::string_view fields) {
  const std::vector<std::string_view> header = csv_fields(fields);
  return header.size() == 3 && upper(header[0]) == "THETA" && upper(header[1]) == "PHI" &&
         upper(header[2]) == "GAIN_DBI";
}

PatternTable parse_csv(std::string_view text) {
  PatternTable table;
  bool header = false;
  int line_number = 0;
  // line_number counts every line, blank and comment lines included, so an error names the line as
  // an editor shows it.
  for (std::string_view line : lines_of(text)) {
    ++line_number;
    // Comments are read before the header check, so frequency and gain comments above the header
    // take effect.
    read_comment(table, line, line_number);
    const std::string_view fields = without_comment(line);
    if (fields.empty()) continue;
    if (!header) {
      check_header(fields, line_number);
      header = true;
      continue;
    }
    // The test runs before the push, so a table holds at most most_csv_directions samples and the
    // next direction line throws.
    if (table.samples.size() == most_csv_directions) {
      throw ConversionError("more than " + std::to_string(most_csv_directions) + " directions", line_number);
    }
    table.samples.push_back(sample_in(fields, line_number));
  }
  // For empty text line_number is still 0, the error then blaming no one line.
  if (!header) throw ConversionError("no header line theta,phi,gain_dbi", line_number);
  if (table.samples.empty()) throw ConversionError("no directions after the header", line_number);
  return table;
}

std::string csv_text(const PatternTable& table) {
  std::string text;
  // A frequency of zero or less is left out, and the reader then keeps its default.
  if (table.frequency_mhz > 0) text += "# frequency_mhz: " + shortest_text(table.frequency_mhz) + "\n";
  text += std::string("# gain: ") + (table.gain == GainKind::Directive ? "directive" : "power") + "\n";
  text += "theta,phi,gain_dbi\n";
  for (const PatternSample& sample : table.samples) {
    // A level at no_field_db (within 0.005) is written unshifted so the reader sees the marker
    // again; others get dbi_at_0_db added, e.g. -3 with 7.5 is written 4.5.
    const bool no_field = std::fabs(sample.total_db - no_field_db) < 0.005;
    const double dbi = no_field ? sample.total_db : sample.total_db + table.dbi_at_0_db;
    text += shortest_text(sample.theta_deg) + "," + shortest_text(sample.phi_deg) + "," + shortest_text(dbi) + "\n";
  }
  return text;
}

}  // namespace kalmur::convert
