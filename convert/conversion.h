// The whole conversion to a pattern file: choosing the listing's table,
// laying a table out as rows, the levels and the turn, and the text.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "convert/listing.h"
#include "convert/pattern_writer.h"
#include "figures/figures_report.h"

namespace kalmur::convert {

struct ConversionOptions {
  int table_number = 1;  // counted from 1 in the source's order
  LevelScale scale = LevelScale::RelativeToLargest;
  int turn_deg = 0;      // a multiple of 10
  std::string source_name;  // the source's name, told in the free text
};

// Throws ConversionError when the listing holds no table of that number.
const PatternTable& table_numbered(const Listing& listing, int table_number);

std::string convert_listing(const Listing& listing, const ConversionOptions& options);

// The pattern file of any table, options.table_number naming it in the
// free text. Throws ConversionError when its directions do not make whole
// rows of the picture's azimuths.
std::string pattern_file_of(const PatternTable& table, const ConversionOptions& options);

// One line about a table: its number, frequency, number of directions,
// THETA and PHI ranges and steps, and largest total gain.
std::string table_summary(const PatternTable& table, int table_number);

// The figures of a table in dBi, from every direction it holds (before the
// thinning to the pattern file's azimuths); `source_name` is the listing's
// name, the title the deck's first comment.
FiguresReport table_figures(const Listing& listing, int table_number, const std::string& source_name);
// The same of any table, titled by the first line of `free_text`, the
// peak in dBi by the dBi its 0 dB stands for.
FiguresReport table_figures(const PatternTable& table, const std::vector<std::string>& free_text,
                            const std::string& source_name);
PatternFigures figures_of_table(const PatternTable& table);

// What --list prints: each table's summary line and its figures, or one
// JSON array of the tables' figures in the listing's order. Throws
// ConversionError for a listing without tables.
std::string table_list(const Listing& listing, const std::string& source_name, FiguresFormat format);
// The same of tables from any source, each titled by its first label.
std::string table_list(std::span<const PatternTable> tables, const std::string& source_name, FiguresFormat format);

}  // namespace kalmur::convert
