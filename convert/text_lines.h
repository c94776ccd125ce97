// The small pieces of reading the text formats share: lines, words, fields
// and numbers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalmur::convert {

std::string_view trimmed(std::string_view text);

// The text's lines without their line breaks (LF or CR LF); a last line
// without a break counts.
std::vector<std::string_view> lines_of(std::string_view text);

std::string upper(std::string_view text);

// The blank-separated words of a line; a control character is a blank.
std::vector<std::string_view> words_of(std::string_view line);
std::string_view first_word(std::string_view line);
// What follows the first word, trimmed.
std::string_view after_first_word(std::string_view line);

// A CSV line's fields: split at commas if it holds one, else at
// semicolons, else at blanks; each trimmed.
std::vector<std::string_view> csv_fields(std::string_view line);

// The word read whole as a finite number, or nothing.
std::optional<double> finite_number(std::string_view word);

// The shortest text that reads back as the same double.
std::string shortest_text(double value);

}  // namespace kalmur::convert
