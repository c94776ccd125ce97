// The CSV reader and writer on arbitrary bytes. The only failure allowed
// is a ConversionError; a table read is written and read back the same,
// every number exactly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "convert/conversion_error.h"
#include "convert/csv/csv_file.h"

namespace {

using namespace kalmur::convert;

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  PatternTable table;
  try {
    table = parse_csv(text);
  } catch (const ConversionError&) {
    return 0;
  }
  const PatternTable again = parse_csv(csv_text(table));
  check(again.frequency_mhz == table.frequency_mhz && again.gain == table.gain);
  check(again.samples.size() == table.samples.size());
  for (std::size_t i = 0; i < table.samples.size(); ++i) {
    check(again.samples[i].theta_deg == table.samples[i].theta_deg);
    check(again.samples[i].phi_deg == table.samples[i].phi_deg);
    check(again.samples[i].total_db == table.samples[i].total_db);
  }
  return 0;
}
