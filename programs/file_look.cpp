// The pattern file looked at as lines.
#include "programs/file_look.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/settings.h"
#include "input/pattern_reader.h"

namespace kalmur {

namespace {

// A pattern file of the most samples the table holds is under 1.5 MB.
constexpr std::size_t most_bytes_looked_at = 8 << 20;
// The file is looked at a piece at a time: a large pattern file is read
// once by the reading already, and held whole a second time it was a
// quarter of the run's memory.
constexpr std::size_t piece_bytes = 64 << 10;
constexpr std::size_t lines_named = 3;

bool starts_with(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

bool blank(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// Two letters and then a blank, a comma, a digit or the line's end: a NEC
// card.
bool nec_card(std::string_view line) {
  static constexpr std::array<std::string_view, 14> cards = {"CM", "CE", "GW", "GA", "GH", "GM", "GE",
                                                             "GN", "EX", "FR", "RP", "LD", "EN", "NT"};
  if (line.size() < 2 || std::find(cards.begin(), cards.end(), line.substr(0, 2)) == cards.end()) return false;
  return line.size() == 2 || line[2] == ' ' || line[2] == '\t' || line[2] == ',' ||
         std::isdigit(static_cast<unsigned char>(line[2]));
}

// Without a byte order mark, ASCII text in UTF-16 has a NUL in every other
// byte.
bool looks_utf16(std::string_view bytes) {
  if (starts_with(bytes, "\xFF\xFE") || starts_with(bytes, "\xFE\xFF")) return true;
  const std::size_t looked = std::min<std::size_t>(bytes.size(), 64) & ~std::size_t{1};
  if (looked < 4) return false;
  int even_nuls = 0, odd_nuls = 0;
  for (std::size_t i = 0; i < looked; ++i) (i % 2 ? odd_nuls : even_nuls) += bytes[i] == '\0';
  // Most of one half NUL, the other not.
  const int half = static_cast<int>(looked / 2);
  return (odd_nuls * 4 >= half * 3 && even_nuls * 4 < half) || (even_nuls * 4 >= half * 3 && odd_nuls * 4 < half);
}

// A digit, a comma and a digit: a decimal comma, where the reader sees two
// items.
bool has_decimal_comma(std::string_view line) {
  if (line.find(',') == std::string_view::npos) return false;  // most lines, found at memchr's pace
  for (std::size_t i = 1; i + 1 < line.size(); ++i) {
    if (line[i] == ',' && std::isdigit(static_cast<unsigned char>(line[i - 1])) &&
        std::isdigit(static_cast<unsigned char>(line[i + 1]))) {
      return true;
    }
  }
  return false;
}

// Three or more numbers apart from their columns: a tab, or a line whose
// total level field is blank although it holds numbers enough.
bool whitespace_columns(std::string_view line) {
  // The numbers are counted only where the rest could tell: a sample line
  // of a good file has neither, and counting takes as long as reading it.
  if (line.find('\t') == std::string_view::npos && !blank(total_level_field(line))) return false;
  int numbers = 0;
  for (std::size_t at = 0; at < line.size();) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    const std::size_t start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
    if (at > start && field_holds_a_number(line.substr(start, at - start))) ++numbers;
  }
  return numbers >= 3;
}

// Whether the line holds a tab or a comma, for a line that ran on from
// one piece into the next: rare, so kept out of the look at each line.
[[gnu::noinline]] bool holds_tab_or_comma(std::string_view line) { return line.find_first_of("\t,") != std::string_view::npos; }

// The tabs and commas of a piece, found from one to the next: a line holds
// one when the next one after its start comes before its end. A file
// without them (nearly every file) is looked through once for each.
class MarksInPiece {
 public:
  explicit MarksInPiece(std::string_view piece)
      : piece_(piece), next_tab_(piece.find('\t')), next_comma_(piece.find(',')) {}

  // Whether a tab or a comma stands at a place from `from` up to `to`.
  bool any_between(std::size_t from, std::size_t to) {
    return next(next_tab_, '\t', from) < to || next(next_comma_, ',', from) < to;
  }

 private:
  std::size_t next(std::size_t& next_mark, char mark, std::size_t from) {
    if (next_mark < from) next_mark = piece_.find(mark, from);  // none: npos, after every place
    return next_mark;
  }
  std::string_view piece_;
  std::size_t next_tab_, next_comma_;
};

struct LineLooker {
  explicit LineLooker(FileLook& look) : look(look) {}

  FileLook& look;
  const double largest_level_db = largest_storable_level_db();
  int number = 0;
  int cards = 0;
  bool wire_seen = false;
  SampleItemReader levels;  // a pattern repeats a few hundred levels

  void header_or_before(std::string_view line) {
    if (starts_with(line, "ANGLE")) {
      look.header_found = true;
      return;
    }
    if (line.find("NUMERICAL ELECTROMAGNETICS CODE") != std::string_view::npos ||
        line.find("RADIATION PATTERNS") != std::string_view::npos) {
      look.nec_listing = true;
    }
    // A deck: its cards, among them a wire (GW) for the antenna.
    if (nec_card(line)) {
      ++cards;
      wire_seen = wire_seen || starts_with(line, "GW");
      look.nec_deck = wire_seen && cards >= 3;
    }
  }

  // The level's number and whether it holds one, read as the reader reads
  // them.
  void level(std::string_view line, const FieldNumber& level) {
    if (!level.holds_a_number) {
      const std::string_view field = total_level_field(line);
      if (blank(field)) return;
      if (look.level_not_a_number_lines.size() < lines_named) look.level_not_a_number_lines.push_back(number);
      ++look.level_not_a_number_count;
      return;
    }
    if (look.level_too_large_line != 0) return;
    if (level.value > largest_level_db) {
      look.level_too_large_line = number;
      look.level_too_large_db = level.value;
    }
  }

  // A line with neither a tab nor a comma, the line of nearly every file,
  // has its columns in their places unless its level's columns are blank
  // (a level that holds a number is not), and no decimal comma.
  void sample(std::string_view line, bool tab_or_comma) {
    if (blank(line)) return;
    ++look.sample_lines;
    const FieldNumber level_number = levels.total_level(line);
    if (look.whitespace_columns_line == 0 &&
        (tab_or_comma || (!level_number.holds_a_number && blank(total_level_field(line)))) &&
        whitespace_columns(line)) {
      look.whitespace_columns_line = number;
    }
    if (look.decimal_comma_line == 0 && tab_or_comma && has_decimal_comma(line)) look.decimal_comma_line = number;
    level(line, level_number);
  }

  // `tab_or_comma` is false only where the line holds neither.
  void line(std::string_view text, bool tab_or_comma) {
    ++number;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    // An item starts after its leading blanks and tabs: the columns count
    // from there.
    std::size_t first = 0;
    while (first < text.size() && (text[first] == ' ' || text[first] == '\t')) ++first;
    text.remove_prefix(first);
    if (look.header_found) {
      sample(text, tab_or_comma);
    } else {
      header_or_before(text);
    }
  }
};

}  // namespace

double largest_storable_level_db() {
  const Settings settings;
  const double largest_amplitude = (settings.full_scale + 0.5) / settings.full_scale;
  return 20.0 * std::log10(largest_amplitude * settings.level_divisor);
}

namespace {

// The file's bytes in pieces, each line looked at once its line feed has
// come, so that the whole file is never held at once. The first piece
// decides on UTF-16: it holds the file's first 64 bytes, or all of it.
class PieceLooker {
 public:
  void add(std::string_view piece) {
    if (at_start_) {
      at_start_ = false;
      look_.empty = piece.empty();
      look_.utf16 = looks_utf16(piece);
    }
    if (look_.utf16) return;
    line_feed_seen_ = line_feed_seen_ || piece.find('\n') != std::string_view::npos;
    carriage_return_seen_ = carriage_return_seen_ || piece.find('\r') != std::string_view::npos;
    // A file whose lines run together gives one line: it is looked at by
    // its line feeds all the same.
    MarksInPiece marks(piece);
    std::size_t start = 0;
    for (std::size_t end = piece.find('\n'); end != std::string_view::npos; end = piece.find('\n', start)) {
      if (unfinished_line_.empty()) {
        lines_.line(piece.substr(start, end - start), marks.any_between(start, end));
      } else {
        unfinished_line_.append(piece.substr(start, end - start));
        lines_.line(unfinished_line_, holds_tab_or_comma(unfinished_line_));
        unfinished_line_.clear();
      }
      start = end + 1;
    }
    unfinished_line_.append(piece.substr(start));
  }

  FileLook finish() {
    if (look_.utf16) return look_;
    if (!unfinished_line_.empty()) lines_.line(unfinished_line_, holds_tab_or_comma(unfinished_line_));
    look_.line_feeds_alone = line_feed_seen_ && !carriage_return_seen_;
    return look_;
  }

 private:
  FileLook look_;
  LineLooker lines_{look_};
  std::string unfinished_line_;
  bool at_start_ = true, line_feed_seen_ = false, carriage_return_seen_ = false;
};

// As many bytes as there are, up to the buffer's size; fewer only at the
// file's end. Nothing on an error.
std::optional<std::size_t> read_up_to(int descriptor, std::span<char> buffer) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const ssize_t got = ::read(descriptor, buffer.data() + filled, buffer.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  return filled;
}

}  // namespace

FileLook look_at_bytes(std::string_view bytes) {
  PieceLooker looker;
  looker.add(bytes);
  return looker.finish();
}

FileLook look_at_file(const std::string& path) {
  struct stat info {};
  FileLook look;
  if (::stat(path.c_str(), &info) != 0) return look;
  if (S_ISDIR(info.st_mode)) {
    look.folder = true;
    return look;
  }
  if (!S_ISREG(info.st_mode)) return look;
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return look;
  PieceLooker looker;
  std::vector<char> buffer(piece_bytes);
  for (std::size_t looked = 0; looked < most_bytes_looked_at;) {
    const std::size_t wanted = std::min(buffer.size(), most_bytes_looked_at - looked);
    const std::optional<std::size_t> got = read_up_to(descriptor, std::span(buffer).first(wanted));
    if (!got) {
      ::close(descriptor);
      return look;
    }
    looker.add(std::string_view(buffer.data(), *got));
    looked += *got;
    if (*got < wanted) break;
  }
  ::close(descriptor);
  return looker.finish();
}

std::string with_extension(std::string_view name, std::string_view extension) {
  const std::size_t slash = name.rfind('/');
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash + 1)) name = name.substr(0, dot);
  return std::string(name) + std::string(extension);
}

}  // namespace kalmur
