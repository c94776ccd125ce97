// Reading the listing line by line. Only four things are looked for: the
// program's banner, the comment block, the frequency lines and the pattern
// tables; everything else (structure, currents, impedances) is passed over.
#include "convert/nec/listing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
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

// The listing as lines, each without its line break, counted from 1, read
// a block at a time: a line is kept whole only up to the longest a
// listing holds, so a file of no line breaks (a device, a binary) is
// refused after one block, not read to its end.
class Lines {
 public:
  explicit Lines(const ReadBytes& read) : read_(read), block_(block_bytes) {}

  std::optional<std::string_view> next() {
    line_.clear();
    bool found_break = false;
    while (!found_break && fill()) {
      const char* start = block_.data() + at_;
      const std::size_t left = filled_ - at_;
      const auto* line_break = static_cast<const char*>(std::memchr(start, '\n', left));
      const std::size_t count = line_break ? static_cast<std::size_t>(line_break - start) : left;
      if (line_.size() + count > longest_listing_line) too_long();
      line_.append(start, count);
      at_ += count;
      found_break = line_break != nullptr;
      if (found_break) ++at_;
    }
    if (!found_break && line_.empty()) return std::nullopt;
    ended_ = found_break;
    if (number_ == std::numeric_limits<int>::max()) throw ConversionError("more lines than a listing holds", number_);
    ++number_;
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    return std::string_view(line_);
  }
  int number() const { return number_; }
  // False when the last line given stops at the end of the text, without
  // its line break: the listing was cut off there.
  bool line_ended() const { return ended_; }

 private:
  static constexpr std::size_t block_bytes = 65536;

  // True while unread bytes wait in the block.
  bool fill() {
    if (at_ < filled_) return true;
    if (at_end_) return false;
    at_ = 0;
    filled_ = read_(block_.data(), block_.size());
    at_end_ = filled_ == 0;
    return !at_end_;
  }

  [[noreturn]] void too_long() const {
    throw ConversionError("a line of more than " + std::to_string(longest_listing_line) +
                              " characters: no NEC-2 output listing holds one",
                          number_ + 1);
  }

  const ReadBytes& read_;
  std::vector<char> block_;
  std::size_t at_ = 0, filled_ = 0;
  bool at_end_ = false;
  std::string line_;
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

// The word read whole as a number: finite or not (nan, inf), or nothing.
std::optional<double> parsed_number(std::string_view word) {
  double value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

// `what` names the column in the message ("THETA"), when there is one.
double number_in(std::string_view word, int line_number, std::string_view what = {}) {
  const std::optional<double> value = parsed_number(word);
  if (!value) throw ConversionError("a number that does not parse: \"" + std::string(word) + "\"", line_number);
  if (!std::isfinite(*value)) {
    throw ConversionError((what.empty() ? std::string("a value") : std::string(what)) + " \"" + std::string(word) +
                              "\" is not a finite number",
                          line_number);
  }
  return *value;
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
    if (comments.size() == most_comment_lines) {
      throw ConversionError("more than " + std::to_string(most_comment_lines) + " comment lines", lines.number());
    }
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

// Past the group headings to the THETA PHI column heading and its units
// line. The group headings say which gain the table holds: "POWER GAINS",
// or "DIRECTIVE GAINS" where the RP card asks for them.
std::array<std::string, 3> read_table_heading(Lines& lines, std::size_t table_number, GainKind& gain) {
  std::string_view line = next_line_in_table(lines, table_number);
  while (trimmed(line).empty() || trimmed(line).starts_with("--")) {
    if (contains(line, "DIRECTIVE GAINS")) gain = GainKind::Directive;
    line = next_line_in_table(lines, table_number);
  }
  const std::vector<std::string_view> heading = words(line, 5);
  if (heading.size() < 5 || heading[0] != "THETA" || heading[1] != "PHI") {
    throw ConversionError("a pattern table without its THETA PHI column heading", lines.number());
  }
  // The heading's words are copied before the next line takes its place.
  std::array<std::string, 3> gain_names{std::string(heading[2]), std::string(heading[3]), std::string(heading[4])};
  if (!trimmed(next_line_in_table(lines, table_number)).starts_with("DEGREES")) {
    throw ConversionError("a pattern table without its DEGREES units line", lines.number());
  }
  return gain_names;
}

// The pattern file holds whole degrees up to 32767; anything beyond is no
// table the engine writes.
constexpr double largest_angle_deg = 32767;

double angle_in(std::string_view word, int line_number, std::string_view what) {
  const double angle_deg = number_in(word, line_number, what);
  if (std::fabs(angle_deg) > largest_angle_deg) {
    throw ConversionError("an angle out of range: \"" + std::string(word) + "\"", line_number);
  }
  return angle_deg;
}

PatternSample sample_in(std::string_view line, int line_number) {
  const std::vector<std::string_view> fields = words(line, 5);
  if (fields.size() < 5) throw ConversionError("a pattern line with fewer than five numbers", line_number);
  return {angle_in(fields[0], line_number, "THETA"), angle_in(fields[1], line_number, "PHI"),
          number_in(fields[2], line_number, "a gain"), number_in(fields[3], line_number, "a gain"),
          number_in(fields[4], line_number, "the total gain")};
}

// The data lines run up to an empty line or a line of text (the average
// gain, the next title); the engine always writes one of them after a table.
PatternTable read_table(Lines& lines, std::size_t table_number, double frequency_mhz, std::size_t& directions_in_all) {
  PatternTable table;
  table.title_line = lines.number();
  table.frequency_mhz = frequency_mhz;
  table.gain_names = read_table_heading(lines, table_number, table.gain);
  for (;;) {
    const std::string_view line = next_line_in_table(lines, table_number);
    // A line of text ends the table, but "nan" or "inf" where THETA
    // stands is a data line whose number the engine could not compute.
    if (trimmed(line).empty() || (starts_with_letter(line) && !parsed_number(words(line, 1).front()))) break;
    if (++directions_in_all > most_directions_in_all) {
      throw ConversionError("more than " + std::to_string(most_directions_in_all) +
                                " directions in the pattern tables in all: split the deck into smaller runs",
                            lines.number());
    }
    table.samples.push_back(sample_in(line, lines.number()));
  }
  if (table.samples.empty()) {
    throw ConversionError("pattern table " + std::to_string(table_number) + " holds no directions", lines.number());
  }
  return table;
}

}  // namespace

Listing parse_listing(std::string_view text) {
  return parse_listing([&text](char* buffer, std::size_t size) {
    const std::size_t count = std::min(size, text.size());
    std::memcpy(buffer, text.data(), count);
    text.remove_prefix(count);
    return count;
  });
}

Listing parse_listing(const ReadBytes& read) {
  Listing listing;
  Lines lines(read);
  std::size_t directions_in_all = 0;
  check_banner(lines);
  double frequency_mhz = 0;
  while (std::optional<std::string_view> line = lines.next()) {
    if (contains(*line, "RADIATION PATTERNS")) {
      if (listing.tables.size() == most_pattern_tables) {
        throw ConversionError("more than " + std::to_string(most_pattern_tables) + " pattern tables", lines.number());
      }
      listing.tables.push_back(read_table(lines, listing.tables.size() + 1, frequency_mhz, directions_in_all));
      listing.tables.back().labels = listing.comments;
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
