// A pattern as CSV, the common ground of scripts and spreadsheets: a
// header line `theta,phi,gain_dbi`, then one direction a line, in degrees
// and dBi. Commas, semicolons or blanks separate the fields; `#` starts a
// comment. The writer's comments carry the frequency and the gain, which
// the reader takes back:
//
//   # frequency_mhz: 14.2
//   # gain: power                 (or directive)
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "convert/pattern_table.h"

namespace kalmur::convert {

// As many directions as a listing may hold in all.
constexpr std::size_t most_csv_directions = 250000;

// The header: theta, phi and gain_dbi in any case, by any separator, no
// comment.
bool is_csv_header(std::string_view fields);

// Throws ConversionError with the line number for a missing or other
// header, a line without three numbers, an angle beyond 32767 degrees,
// or more than most_csv_directions lines.
PatternTable parse_csv(std::string_view text);

// The line's fields without their comment, trimmed.
std::string_view without_comment(std::string_view line);

// Levels in dBi, numbers in their shortest exact form.
std::string csv_text(const PatternTable& table);

}  // namespace kalmur::convert
