// The whole conversion to a pattern file: choosing the listing's table,
// laying a table out as rows, the levels and the turn, and the text.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert/nec/listing.h"
#include "convert/pattern/pattern_writer.h"
#include "figures/figures_report.h"

namespace kalmur::convert {

struct ConversionOptions {
  int table_number = 1;  // counted from 1 in the source's order
  LevelScale scale = LevelScale::RelativeToLargest;
  int turn_deg = 0;      // a multiple of 10
  std::string source_name;  // the source's name, told in the free text
  // 0 dB at this gain, in dBi, instead of the table's own largest: one
  // reference for every table of a sweep, so that their pictures show how
  // the gain changes.
  std::optional<double> zero_db_at_dbi;
};

// Throws ConversionError when the listing holds no table of that number.
const PatternTable& table_numbered(const Listing& listing, int table_number);

std::string convert_listing(const Listing& listing, const ConversionOptions& options);

// The pattern file of any table, options.table_number naming it in the
// free text. Throws ConversionError when its directions do not make whole
// rows of the picture's azimuths.
std::string pattern_file_of(const PatternTable& table, const ConversionOptions& options);

// Every table of the listing at once, each its own pattern file, all on
// one 0 dB reference: the largest total gain of the whole listing (with
// levels in dB). `each` takes the files in table order, one at a time, as
// they are made. Throws ConversionError as convert_listing does.
struct SweepFile {
  std::string name;  // see sweep_file_name
  std::string text;
};
void convert_sweep(const Listing& listing, const ConversionOptions& options, std::string_view stem,
                   const std::function<void(const SweepFile&)>& each);
// The same of tables from any source, each titled by its own labels.
void convert_sweep(std::span<const PatternTable> tables, const ConversionOptions& options, std::string_view stem,
                   const std::function<void(const SweepFile&)>& each);
// "yagi_03_28.500MHz.pat": the number zero-padded to the width of the
// count and the frequency to three decimals, so that the names are unique
// and sort in table order.
std::string sweep_file_name(std::string_view stem, int table_number, int table_count, double frequency_mhz);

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
