// The listing parser and the whole conversion on arbitrary bytes. The only
// failure allowed is a ConversionError; every pattern file made must be
// whole lines ending in CR LF, with the header after the free text and
// complete rows of 37 samples at the fixed field width.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "convert/pattern/conversion.h"
#include "convert/conversion_error.h"
#include "convert/pattern/grid.h"
#include "convert/nec/listing.h"

namespace {

using namespace kalmur::convert;

void check(bool condition) {
  if (!condition) std::abort();
}

constexpr std::size_t sample_line_size = 63 + 2;

void check_pattern(std::string_view pattern) {
  check(pattern.size() >= 2 && pattern.ends_with("\r\n"));
  check(pattern.find('\x1a') == std::string_view::npos);
  check(pattern.find('"') == std::string_view::npos);
  const std::size_t header = pattern.starts_with("ANGLE") ? 0 : pattern.find("\r\nANGLE");
  check(header != std::string_view::npos);
  check(pattern.substr(0, header).find(',') == std::string_view::npos);
  const std::size_t samples = pattern.find("\r\n", header + 2) + 2;
  const std::size_t sample_bytes = pattern.size() - samples;
  check(sample_bytes % (sample_line_size * samples_per_row) == 0);
  for (std::size_t at = samples; at < pattern.size(); at += sample_line_size) {
    check(pattern[at] != ' ' && pattern.substr(at + sample_line_size - 2, 2) == "\r\n");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const Listing listing = parse_listing(text);
    for (std::size_t i = 0; i < listing.tables.size() && i < 4; ++i) {
      const int number = static_cast<int>(i) + 1;
      check(!table_summary(listing.tables[i], number).empty());
      ConversionOptions options;
      options.table_number = number;
      options.turn_deg = 10 * static_cast<int>(size % 73) - 360;
      options.scale = size % 2 ? LevelScale::Dbi : LevelScale::RelativeToLargest;
      try {
        check_pattern(convert_listing(listing, options));
      } catch (const ConversionError&) {
      }
    }
  } catch (const ConversionError&) {
  }
  return 0;
}
