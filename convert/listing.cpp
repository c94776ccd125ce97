// Reading the listing line by line. Only four things are looked for: the
// program's banner, the comment block, the frequency lines and the pattern
// tables; everything else (structure, currents, impedances) is passed over.
#include "convert/listing.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "convert/conversion_error.h"

namespace kalmur::convert {

namespace {

constexpr std::string_view banner = "NUMERICAL ELECTROMAGNETICS CODE";
// The banner stands in the first few lines; a file without it there is
// some other text, and reading on would only find nothing.
constexpr int banner_search_lines = 40;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view line) {
  while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
  while (!line.empty() && is_blank(line.back())) line.remove_suffix(1);
  return line;
}

bool contains(std::string_view line, std::string_view word) { return line.find(word) != std::string_view::npos; }

bool starts_with_letter(std::string_view line) {
  const std::string_view text = trimmed(line);
  return !text.empty() && ((text.front() >= 'A' && text.front() <= 'Z') || (text.front() >= 'a' && text.front() <= 'z'));
}

// The listing as lines, each without its line break, counted from 1.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}

  std::optional<std::string_view> next() {
    if (position_ >= text_.size()) return std::nullopt;
    std::size_t end = text_.find('\n', position_);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view line = text_.substr(position_, end - position_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ended_ = end < text_.size();
    position_ = end + 1;
    ++number_;
    return line;
  }
  int number() const { return number_; }
  // False when the last line given stops at the end of the text, without
  // its line break: the listing was cut off there.
  bool line_ended() const { return ended_; }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
  bool ended_ = true;
  int number_ = 0;
};

// The blank-separated words of a line, at most `limit` of them.
std::vector<std::string_view> words(std::string_view line, std::size_t limit) {
  std::vector<std::string_view> result;
  std::size_t i = 0;
  while (result.size() < limit) {
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i == line.size()) break;
    const std::size_t start = i;
    while (i < line.size() && !is_blank(line[i])) ++i;
    result.push_back(line.substr(start, i - start));
  }
  return result;
}

double number_in(std::string_view word, int line_number) {
  double value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) {
    throw ConversionError("a number that does not parse: \"" + std::string(word) + "\"", line_number);
  }
  return value;
}

[[noreturn]] void truncated(const Lines& lines, std::size_t table_number) {
  throw ConversionError("the listing ends inside pattern table " + std::to_string(table_number) + ": it is truncated",
                        lines.number());
}

std::string_view next_line_in_table(Lines& lines, std::size_t table_number) {
  std::optional<std::string_view> line = lines.next();
  if (!line || !lines.line_ended()) truncated(lines, table_number);
  return *line;
}

void check_banner(Lines& lines) {
  while (std::optional<std::string_view> line = lines.next()) {
    if (contains(*line, banner)) return;
    if (lines.number() >= banner_search_lines) break;
  }
  throw ConversionError("not a NEC-2 output listing: no \"" + std::string(banner) + "\" banner at its start", 1);
}

// The comment lines come one a line under the COMMENTS title and end at the
// first empty line.
std::vector<std::string> read_comments(Lines& lines) {
  std::vector<std::string> comments;
  while (std::optional<std::string_view> line = lines.next()) {
    const std::string_view text = trimmed(*line);
    if (text.empty()) break;
    comments.emplace_back(text);
  }
  return comments;
}

// "FREQUENCY : 1.4200E+01 MHz"
bool is_frequency_line(std::string_view line) {
  std::string_view text = trimmed(line);
  if (!text.starts_with("FREQUENCY")) return false;
  return trimmed(text.substr(std::string_view("FREQUENCY").size())).starts_with(':');
}

double frequency_in(std::string_view line, int line_number) {
  const std::size_t colon = line.find(':');
  const std::vector<std::string_view> after = words(line.substr(colon + 1), 1);
  if (after.empty()) throw ConversionError("a frequency line without its number", line_number);
  return number_in(after.front(), line_number);
}

// Past the group headings to the THETA PHI column heading and its units line.
std::array<std::string, 3> read_table_heading(Lines& lines, std::size_t table_number) {
  std::string_view line = next_line_in_table(lines, table_number);
  while (trimmed(line).empty() || trimmed(line).starts_with("--")) line = next_line_in_table(lines, table_number);
  const std::vector<std::string_view> heading = words(line, 5);
  if (heading.size() < 5 || heading[0] != "THETA" || heading[1] != "PHI") {
    throw ConversionError("a pattern table without its THETA PHI column heading", lines.number());
  }
  if (!trimmed(next_line_in_table(lines, table_number)).starts_with("DEGREES")) {
    throw ConversionError("a pattern table without its DEGREES units line", lines.number());
  }
  return {std::string(heading[2]), std::string(heading[3]), std::string(heading[4])};
}

// The pattern file holds whole degrees up to 32767; anything beyond is no
// table the engine writes.
constexpr double largest_angle_deg = 32767;

double angle_in(std::string_view word, int line_number) {
  const double angle_deg = number_in(word, line_number);
  if (std::fabs(angle_deg) > largest_angle_deg) {
    throw ConversionError("an angle out of range: \"" + std::string(word) + "\"", line_number);
  }
  return angle_deg;
}

PatternSample sample_in(std::string_view line, int line_number) {
  const std::vector<std::string_view> fields = words(line, 5);
  if (fields.size() < 5) throw ConversionError("a pattern line with fewer than five numbers", line_number);
  return {angle_in(fields[0], line_number), angle_in(fields[1], line_number), number_in(fields[2], line_number),
          number_in(fields[3], line_number), number_in(fields[4], line_number)};
}

// The data lines run up to an empty line or a line of text (the average
// gain, the next title); the engine always writes one of them after a table.
PatternTable read_table(Lines& lines, std::size_t table_number, double frequency_mhz) {
  PatternTable table;
  table.title_line = lines.number();
  table.frequency_mhz = frequency_mhz;
  table.gain_names = read_table_heading(lines, table_number);
  for (;;) {
    const std::string_view line = next_line_in_table(lines, table_number);
    if (trimmed(line).empty() || starts_with_letter(line)) break;
    table.samples.push_back(sample_in(line, lines.number()));
  }
  if (table.samples.empty()) {
    throw ConversionError("pattern table " + std::to_string(table_number) + " holds no directions", lines.number());
  }
  return table;
}

}  // namespace

Listing parse_listing(std::string_view text) {
  Listing listing;
  Lines lines(text);
  check_banner(lines);
  double frequency_mhz = 0;
  while (std::optional<std::string_view> line = lines.next()) {
    if (contains(*line, "RADIATION PATTERNS")) {
      listing.tables.push_back(read_table(lines, listing.tables.size() + 1, frequency_mhz));
    } else if (is_frequency_line(*line)) {
      frequency_mhz = frequency_in(*line, lines.number());
    } else if (listing.comments.empty() && contains(*line, "- COMMENTS -")) {
      listing.comments = read_comments(lines);
    }
  }
  listing.line_count = lines.number();
  return listing;
}

}  // namespace kalmur::convert
