// Writing and reading the label lines.
#include "figures/pattern_labels.h"

#include <array>
#include <charconv>
#include <cmath>

namespace kalmur {

namespace {

// Labels are matched at the start of a trimmed line, case and colon included: "FREQUENCY MHZ:14.2"
// matches, "Frequency MHz: 14.2" does not.
constexpr std::string_view frequency_label = "FREQUENCY MHZ:";
constexpr std::string_view dbi_label = "DBI AT 0 DB:";
constexpr std::string_view gain_label = "GAIN:";
constexpr std::array<std::string_view, 3> all_labels{frequency_label, dbi_label, gain_label};

// Only spaces and tabs are cut from both ends; a line of nothing else gives an empty view.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The shortest text that reads back as the same number.
std::string number_text(double value) {
  // The shortest round-trip form of any double fits well within 32 characters.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

std::optional<double> number_in(std::string_view text) {
  text = trimmed(text);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole trimmed rest must be the number: "14.2 MHz" gives none. "inf" and "nan" parse, so
  // the finiteness test is what turns them away.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Exact and case-sensitive after trimming: "power" gives none.
std::optional<GainKind> gain_in(std::string_view text) {
  text = trimmed(text);
  if (text == "POWER") return GainKind::Power;
  if (text == "DIRECTIVE") return GainKind::Directive;
  return std::nullopt;
}

}  // namespace

std::vector<std::string> label_lines(const PatternLabels& labels) {
  std::vector<std::string> lines;
  // With number_text writing and number_in reading, a written line reads back as exactly the same
  // double.
  if (labels.frequency_mhz) lines.push_back(std::string(frequency_label) + " " + number_text(*labels.frequency_mhz));
  if (labels.dbi_at_0_db) lines.push_back(std::string(dbi_label) + " " + number_text(*labels.dbi_at_0_db));
  if (labels.gain) lines.push_back(std::string(gain_label) + (*labels.gain == GainKind::Power ? " POWER" : " DIRECTIVE"));
  return lines;
}

bool is_label_line(std::string_view line) {
  line = trimmed(line);
  for (std::string_view label : all_labels) {
    if (line.starts_with(label)) return true;
  }
  return false;
}

// A later line of a label replaces an earlier one even when its value cannot be read. "FREQUENCY
// MHZ: 14.2" followed by "FREQUENCY MHZ: x" leaves no frequency.
PatternLabels labels_in(std::span<const std::string> free_text) {
  PatternLabels labels;
  for (const std::string& text : free_text) {
    const std::string_view line = trimmed(text);
    if (line.starts_with(frequency_label)) {
      labels.frequency_mhz = number_in(line.substr(frequency_label.size()));
    } else if (line.starts_with(dbi_label)) {
      labels.dbi_at_0_db = number_in(line.substr(dbi_label.size()));
    } else if (line.starts_with(gain_label)) {
      labels.gain = gain_in(line.substr(gain_label.size()));
    }
  }
  return labels;
}

std::string title_in(std::span<const std::string> free_text) {
  for (const std::string& line : free_text) {
    // The title comes back trimmed; is_label_line trims the line itself.
    if (!trimmed(line).empty() && !is_label_line(line)) return std::string(trimmed(line));
  }
  return {};
}

std::string_view gain_name(GainKind gain) { return gain == GainKind::Power ? "power gain" : "directive gain"; }

}  // namespace kalmur
