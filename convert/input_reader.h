// Any converter input, told by its content, read into pattern tables: the
// one place that knows which reader reads which kind.
#pragma once

#include <string>
#include <vector>

#include "convert/input_kind.h"
#include "convert/msi/msi_rebuild.h"
#include "convert/pattern_table.h"

namespace kalmur::convert {

struct ReadOptions {
  Rebuild rebuild = Rebuild::Summing;  // for an antenna file's two cuts
};

struct Input {
  InputKind kind = InputKind::Unknown;
  std::vector<PatternTable> tables;  // at least one
};

// Throws ConversionError when the file cannot be read, is of no kind the
// converter reads, or its reader refuses it.
Input read_input(const std::string& path, const ReadOptions& options);

// A whole text file of at most `largest_bytes`; throws ConversionError
// when it cannot be read or is larger.
std::string read_text_file(const std::string& path, std::size_t largest_bytes);

}  // namespace kalmur::convert
