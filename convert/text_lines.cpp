// Splitting text the way the antenna file and CSV readers need it: CR LF
// or LF line ends, blanks of any kind, and numbers read whole or not at all.
#include "convert/text_lines.h"

#include <charconv>
#include <cmath>

namespace kalmur::convert {

namespace {

// Every control character counts as a blank, as the writers print them
// as blanks: what is read and written again reads the same.
bool is_blank(char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; }

// Each separator ends a field, so "a,,b" gives "a", "" and "b", a trailing separator gives an
// empty last field, and a line without one gives a single field.
std::vector<std::string_view> split_at(std::string_view line, char separator) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t at = line.find(separator);
    fields.push_back(trimmed(line.substr(0, at)));
    if (at == std::string_view::npos) return fields;
    line.remove_prefix(at + 1);
  }
}

}  // namespace

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// Empty text gives no lines; a final LF adds no empty line after it, while "a\n\nb" gives "a", ""
// and "b".
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t at = text.find('\n');
    std::string_view line = text.substr(0, at);
    // Only one CR before the LF is removed.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  return lines;
}

std::string upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    // Only ASCII letters change; other bytes are kept as they are.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  for (;;) {
    while (i < line.size() && is_blank(line[i])) ++i;
    // An empty or all-blank line gives no words.
    if (i == line.size()) return words;
    const std::size_t start = i;
    while (i < line.size() && !is_blank(line[i])) ++i;
    words.push_back(line.substr(start, i - start));
  }
}

// Of "  FR 1 2" this is "FR", and after_first_word gives "1 2".
std::string_view first_word(std::string_view line) {
  line = trimmed(line);
  std::size_t end = 0;
  while (end < line.size() && !is_blank(line[end])) ++end;
  return line.substr(0, end);
}

std::string_view after_first_word(std::string_view line) {
  line = trimmed(line);
  return trimmed(line.substr(first_word(line).size()));
}

std::vector<std::string_view> csv_fields(std::string_view line) {
  // Commas win over semicolons: "1;2,3" splits into "1;2" and "3".
  if (line.find(',') != std::string_view::npos) return split_at(line, ',');
  if (line.find(';') != std::string_view::npos) return split_at(line, ';');
  return words_of(line);
}

std::optional<double> finite_number(std::string_view word) {
  // from_chars takes no leading plus, so one is dropped first; a lone "+" is then empty and gives
  // nothing.
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // A partly read word such as "1.5x" gives nothing, and so do "inf" and "nan", which parse but
  // are not finite.
  if (word.empty() || error != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string shortest_text(double value) {
  char text[32];
  // to_chars without a format gives the shortest text that reads back exactly; the longest such
  // double text is 24 characters, within the 32.
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

}  // namespace kalmur::convert
