// The output formats, each written from a pattern table: the pattern file
// the programs draw, an MSI antenna file for planning tools, CSV for
// scripts and spreadsheets.
#pragma once

#include <string>
#include <string_view>

#include "convert/pattern/conversion.h"
#include "convert/msi/msi_cuts.h"
#include "convert/pattern_table.h"
#include "platform/files/safe_save.h"

namespace kalmur::convert {

enum class OutputFormat { Pattern, Msi, Csv };

struct OutputOptions {
  OutputFormat format = OutputFormat::Pattern;
  ConversionOptions pattern;  // the pattern file's levels, turn and free text
  MsiOptions msi;             // the antenna file's name and cut elevation
};

// The kind of file each format is; a save replaces only its own kind.
const FileKind& file_kind_of(OutputFormat format);

// Throws ConversionError when the table cannot be written in the format.
std::string output_text(const PatternTable& table, const OutputOptions& options);

}  // namespace kalmur::convert
