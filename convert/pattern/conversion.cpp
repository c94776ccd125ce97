/*
 * Turns pattern tables into pattern-file text, sweep files, one-line summaries and figure reports.
 * A table is either picked by number from a listing or passed in directly. pattern_file_with lays
 * it on a grid, shifts its levels to the chosen 0 dB reference and turns its azimuths before
 * writing the text. The sweeps put every table on one reference, the largest total gain in dBi
 * among them, stored in zero_db_at_dbi before each file is written. The functions that take a
 * listing first call table_numbered, so a listing without tables is refused before any work is
 * done.
 */
#include "convert/pattern/conversion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "convert/conversion_error.h"
#include "convert/pattern/grid.h"

namespace kalmur::convert {

namespace {

// Converts hundredths back to degrees with %g, so 1050 reads "10.5" and 1000 reads "10".
std::string degrees_text(long long angle_hundredths) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(angle_hundredths) / 100);
  return text;
}

// "0 to 180 step 10", from the distinct angles of one kind, in hundredths.
std::string range_text(const std::set<long long>& angles) {
  // The set must hold at least one angle, since both ends are dereferenced.
  const long long first = *angles.begin();
  const long long last = *angles.rbegin();
  if (angles.size() == 1) return degrees_text(first);
  std::set<long long> steps;
  // Gathers the distinct gaps between neighbours: {0, 1000, 2000} gives {1000}, "0 to 20 step 10";
  // {0, 500, 2000} gives {500, 1500}, "uneven steps".
  for (auto it = std::next(angles.begin()); it != angles.end(); ++it) steps.insert(*it - *std::prev(it));
  const std::string step = steps.size() == 1 ? "step " + degrees_text(*steps.begin()) : "uneven steps";
  return degrees_text(first) + " to " + degrees_text(last) + " " + step;
}

}  // namespace

const PatternTable& table_numbered(const Listing& listing, int table_number) {
  if (listing.tables.empty()) {
    throw ConversionError("no radiation pattern table in the listing (the deck needs an RP card)", listing.line_count);
  }
  // Numbers count from 1, so with 3 tables only 1 to 3 pass; 0 and 4 are refused.
  if (table_number < 1 || static_cast<std::size_t>(table_number) > listing.tables.size()) {
    throw ConversionError("no pattern table " + std::to_string(table_number) + ": the listing holds " +
                          std::to_string(listing.tables.size()) + " (1 to " + std::to_string(listing.tables.size()) +
                          ")");
  }
  return listing.tables[static_cast<std::size_t>(table_number - 1)];
}

namespace {

// The pattern file of a table with `labels` at the head of its free text.
std::string pattern_file_with(const PatternTable& table, const std::vector<std::string>& labels,
                              const ConversionOptions& options) {
  PatternGrid grid = make_grid(table);
  const double largest_level_db = largest_total_db(table);
  // With a sweep's reference of 12 dBi and a table whose 0 dB stands for 2 dBi, 10 is subtracted.
  // Without a reference, the table's own largest total is subtracted, so its peak reads 0 dB.
  if (options.scale == LevelScale::RelativeToLargest) {
    // A sweep's reference is in dBi; the table's levels in its own dB.
    subtract_from_levels(grid, options.zero_db_at_dbi ? *options.zero_db_at_dbi - table.dbi_at_0_db : largest_level_db);
  } else if (table.dbi_at_0_db != 0) {
    subtract_from_levels(grid, -table.dbi_at_0_db);
  }
  if (options.turn_deg != 0) turn_azimuths(grid, options.turn_deg);
  // The peak given to the description is in dBi. largest_level_db was taken before the levels were
  // shifted.
  const PatternDescription description{labels,             options.source_name, options.table_number,
                                       table.frequency_mhz, table.gain_names,  table.gain,
                                       largest_level_db + table.dbi_at_0_db,   options.scale,
                                       options.turn_deg,    options.zero_db_at_dbi};
  return pattern_file_text(grid, description);
}

}  // namespace

std::string convert_listing(const Listing& listing, const ConversionOptions& options) {
  return pattern_file_with(table_numbered(listing, options.table_number), listing.comments, options);
}

std::string pattern_file_of(const PatternTable& table, const ConversionOptions& options) {
  return pattern_file_with(table, table.labels, options);
}

namespace {

// Every table on the one 0 dB reference of the largest total gain among
// them; `text_of` writes a table's file with the sweep's options.
void sweep_tables(std::span<const PatternTable> tables, const ConversionOptions& options, std::string_view stem,
                  const std::function<std::string(const ConversionOptions&)>& text_of,
                  const std::function<void(const SweepFile&)>& each) {
  // Peaks are compared in dBi, so tables whose 0 dB stands for different gains share one scale.
  const auto largest_dbi_of = [](const PatternTable& table) { return largest_total_db(table) + table.dbi_at_0_db; };
  // The callers refuse an empty set of tables before this point, so front() exists.
  double largest_dbi = largest_dbi_of(tables.front());
  for (const PatternTable& table : tables) largest_dbi = std::max(largest_dbi, largest_dbi_of(table));
  ConversionOptions sweep = options;
  sweep.zero_db_at_dbi = largest_dbi;
  const int count = static_cast<int>(tables.size());
  for (int number = 1; number <= count; ++number) {
    sweep.table_number = number;
    const double frequency_mhz = tables[static_cast<std::size_t>(number - 1)].frequency_mhz;
    // Each file is made and handed to `each` before the next one is made, so only one file's text
    // is held at a time.
    each({sweep_file_name(stem, number, count, frequency_mhz), text_of(sweep)});
  }
}

}  // namespace

void convert_sweep(const Listing& listing, const ConversionOptions& options, std::string_view stem,
                   const std::function<void(const SweepFile&)>& each) {
  // Called only for its throw; the table it returns is not used.
  table_numbered(listing, 1);  // a listing without tables is refused
  sweep_tables(
      listing.tables, options, stem, [&](const ConversionOptions& sweep) { return convert_listing(listing, sweep); },
      each);
}

void convert_sweep(std::span<const PatternTable> tables, const ConversionOptions& options, std::string_view stem,
                   const std::function<void(const SweepFile&)>& each) {
  if (tables.empty()) throw ConversionError("no pattern table to convert");
  sweep_tables(
      tables, options, stem,
      [&](const ConversionOptions& sweep) {
        // The sweep's table_number counts from 1, so 1 is subtracted to index the span.
        return pattern_file_of(tables[static_cast<std::size_t>(sweep.table_number - 1)], sweep);
      },
      each);
}

std::string sweep_file_name(std::string_view stem, int table_number, int table_count, double frequency_mhz) {
  // The padding width is the digit count of table_count: with 12 tables, table 3 is written
  // "_03_28.500MHz.pat".
  const int width = static_cast<int>(std::to_string(table_count).size());
  char text[64];
  std::snprintf(text, sizeof text, "_%0*d_%.3fMHz.pat", width, table_number, frequency_mhz);
  return std::string(stem) + text;
}

std::string table_summary(const PatternTable& table, int table_number) {
  std::set<long long> thetas, phis;
  for (const PatternSample& sample : table.samples) {
    // The sets keep only distinct angles, so the summary tells each THETA and PHI once.
    thetas.insert(hundredths(sample.theta_deg));
    phis.insert(hundredths(sample.phi_deg));
  }
  char text[256];
  // The largest total is in the table's own dB; adding dbi_at_0_db gives it in dBi.
  std::snprintf(text, sizeof text, "%d  %g MHz  %zu directions  THETA %s  PHI %s  largest total gain %.2f dBi",
                table_number, table.frequency_mhz, table.samples.size(), range_text(thetas).c_str(),
                range_text(phis).c_str(), largest_total_db(table) + table.dbi_at_0_db);
  return text;
}

PatternFigures figures_of_table(const PatternTable& table) {
  std::vector<FigureSample> samples;
  samples.reserve(table.samples.size());
  // Only the total level of each direction goes into the figures; the polarised parts are dropped.
  for (const PatternSample& sample : table.samples) samples.push_back({sample.theta_deg, sample.phi_deg, sample.total_db});
  return figures_of(samples);
}

FiguresReport table_figures(const PatternTable& table, const std::vector<std::string>& free_text,
                            const std::string& source_name) {
  PatternLabels labels;
  // A frequency of 0 or less leaves labels.frequency_mhz unset.
  if (table.frequency_mhz > 0) labels.frequency_mhz = table.frequency_mhz;
  labels.dbi_at_0_db = table.dbi_at_0_db;
  labels.gain = table.gain;
  return {source_name, title_in(free_text), labels, figures_of_table(table)};
}

FiguresReport table_figures(const Listing& listing, int table_number, const std::string& source_name) {
  return table_figures(table_numbered(listing, table_number), listing.comments, source_name);
}

namespace {

std::string list_text(std::span<const PatternTable> tables, std::span<const FiguresReport> reports,
                      FiguresFormat format) {
  // JSON is built from the reports alone. Text pairs tables[i] with reports[i], so both spans must
  // be the same length.
  if (format == FiguresFormat::Json) return figures_json(reports);
  std::string text;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    text += table_summary(tables[i], static_cast<int>(i) + 1) + "\n";
    text += figures_text(reports[i], TextLines::FiguresOnly, "   ");
  }
  return text;
}

}  // namespace

std::string table_list(std::span<const PatternTable> tables, const std::string& source_name, FiguresFormat format) {
  std::vector<FiguresReport> reports;
  // Each table is titled by its own labels, not by a listing's comments.
  for (const PatternTable& table : tables) reports.push_back(table_figures(table, table.labels, source_name));
  return list_text(tables, reports, format);
}

std::string table_list(const Listing& listing, const std::string& source_name, FiguresFormat format) {
  table_numbered(listing, 1);  // a listing without tables is refused
  std::vector<FiguresReport> reports;
  for (std::size_t i = 0; i < listing.tables.size(); ++i) {
    reports.push_back(table_figures(listing, static_cast<int>(i) + 1, source_name));
  }
  return list_text(listing.tables, reports, format);
}

}  // namespace kalmur::convert
