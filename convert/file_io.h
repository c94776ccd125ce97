// Reading the listing whole, and writing the pattern file so that a failed
// conversion leaves no partial file and never clobbers the old one.
#pragma once

#include <string>
#include <string_view>

namespace kalmur::convert {

// Throws ConversionError when the file cannot be read.
std::string read_whole_file(const std::string& path);

// Writes `text` to a new temporary file beside `path`, created exclusively
// under a name no other file has, then renames it over `path`. On any
// failure the temporary is removed, `path` is left as it was, and
// ConversionError is thrown.
void replace_file(const std::string& path, std::string_view text);

}  // namespace kalmur::convert
