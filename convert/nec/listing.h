// The parts of an antenna modelling engine's output listing that make a
// pattern file: the deck's comment lines, and every radiation pattern table
// with the frequency it was computed at.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/pattern_table.h"

namespace kalmur::convert {

struct Listing {
  std::vector<std::string> comments;  // as the engine echoes the deck's comment cards
  // Levels in dBi, each table labelled with the comments and the gain
  // headings VERTC HORIZ TOTAL or MAJOR MINOR TOTAL.
  std::vector<PatternTable> tables;
  int line_count = 0;
};

// Fills the buffer with the listing's next bytes and says how many; 0 at
// its end.
using ReadBytes = std::function<std::size_t(char* buffer, std::size_t size)>;

// A listing is read as a stream, a block at a time, and what it keeps is
// bounded whatever its size: a line, the comment lines, the tables and the
// directions in all have their most, past which the listing is refused.
constexpr std::size_t longest_listing_line = 4096;
constexpr std::size_t most_comment_lines = 1000;
constexpr std::size_t most_pattern_tables = 10000;
constexpr std::size_t most_directions_in_all = 250000;

// Throws ConversionError for text that is not such a listing, a table the
// listing ends inside of, a number that does not parse, or a listing past
// one of the bounds above.
Listing parse_listing(const ReadBytes& read);
Listing parse_listing(std::string_view text);

}  // namespace kalmur::convert
