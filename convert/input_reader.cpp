// The dispatch from an input's kind to its reader. The listing is read as
// a stream; the antenna and CSV files are small enough to read whole, up
// to a size past which they are no such file.
#include "convert/input_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "convert/conversion_error.h"
#include "convert/csv/csv_file.h"
#include "convert/file_io.h"
#include "convert/msi/msi_file.h"
#include "convert/nec/nec_deck.h"
#include "convert/openems/openems_far_field.h"

namespace kalmur::convert {

namespace {

// Most directions a CSV file holds, at a generous line length.
constexpr std::size_t largest_csv_bytes = most_csv_directions * 100;

std::vector<PatternTable> tables_of(Listing listing) {
  if (listing.tables.empty()) {
    throw ConversionError("no radiation pattern table in the listing (the deck needs an RP card)", listing.line_count);
  }
  return std::move(listing.tables);
}

}  // namespace

std::string read_text_file(const std::string& path, std::size_t largest_bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) throw ConversionError(std::string("cannot open it: ") + std::strerror(errno));
  std::string text;
  char block[65536];
  std::size_t count = 0;
  while ((count = std::fread(block, 1, sizeof block, file)) > 0 && text.size() <= largest_bytes) text.append(block, count);
  const bool failed = std::ferror(file);
  const int error = errno;
  std::fclose(file);
  if (failed) throw ConversionError(std::string("cannot read it: ") + std::strerror(error));
  if (text.size() > largest_bytes) {
    throw ConversionError("more than " + std::to_string(largest_bytes) + " bytes: too large for its kind");
  }
  return text;
}

Input read_input(const std::string& path, const ReadOptions& options) {
  Input input;
  input.kind = input_kind_of_file(path);
  switch (input.kind) {
    case InputKind::NecListing:
      input.tables = tables_of(read_listing_file(path));
      break;
    case InputKind::NecDeck:
      input.tables = tables_of(run_nec_deck(path));
      break;
    case InputKind::Msi:
      input.tables.push_back(table_of(parse_msi(read_text_file(path, largest_msi_bytes)), options.rebuild));
      break;
    case InputKind::Csv:
      input.tables.push_back(parse_csv(read_text_file(path, largest_csv_bytes)));
      break;
    case InputKind::Hdf5FarField:
      input.tables = read_openems_far_field(path);
      break;
    case InputKind::Unknown:
      throw ConversionError(
          "not a file the converter reads: a NEC-2 deck or output listing, an MSI antenna file (NAME, HORIZONTAL "
          "and VERTICAL lines), a CSV pattern (header theta,phi,gain_dbi) or an openEMS far field (HDF5)");
  }
  return input;
}

}  // namespace kalmur::convert
