// Reading the listing as a stream, and writing the pattern file through the
// programs' safe save, so that a failed conversion leaves no partial file
// and never clobbers the old one or anything that is no pattern file.
#pragma once

#include <string>
#include <string_view>

#include "convert/nec/listing.h"
#include "platform/files/safe_save.h"

namespace kalmur::convert {

// Throws ConversionError when the file cannot be read or is no listing.
Listing read_listing_file(const std::string& path);

// A pattern file: a line that starts with its ANGLE header among its first
// lines.
extern const FileKind pattern_file_kind;

// An MSI antenna file: a HORIZONTAL or VERTICAL line with its count of
// points among its first lines.
extern const FileKind msi_file_kind;

// A CSV pattern: its header line theta,phi,gain_dbi, after comments only.
extern const FileKind csv_file_kind;

struct PatternOutput {
  std::string path;
  std::string input_path;  // the listing, never written over
  Sync sync = Sync::No;
  const FileKind* kind = &pattern_file_kind;  // what the file is, and the only kind it replaces
};

// Writes `text` as the output file by the safe save; throws SaveFailure
// with the reason when it cannot, the old file as it was.
void replace_file(const PatternOutput& output, std::string_view text);

}  // namespace kalmur::convert
