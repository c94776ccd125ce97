// The antenna file reader, the rebuild and the writer on arbitrary bytes.
// The only failure allowed is a ConversionError; a file read is written
// and read back with its cuts within the print precision, and the
// rebuilt pattern gives its cuts back through the writer where the cuts
// agree where they cross.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "convert/conversion_error.h"
#include "convert/msi/msi_cuts.h"
#include "convert/msi/msi_file.h"
#include "convert/msi/msi_rebuild.h"

namespace {

using namespace kalmur::convert;

void check(bool condition) {
  if (!condition) std::abort();
}

void check_same_cuts(const MsiFile& read, const MsiFile& written) {
  for (int angle = 0; angle < cut_points; ++angle) {
    check(std::fabs(read.horizontal[angle] - written.horizontal[angle]) <= 0.005 + 1e-12 * read.horizontal[angle]);
    check(std::fabs(read.vertical[angle] - written.vertical[angle]) <= 0.005 + 1e-12 * read.vertical[angle]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  MsiFile file;
  try {
    file = parse_msi(text);
  } catch (const ConversionError&) {
    return 0;
  }
  check_same_cuts(file, parse_msi(msi_text(file)));
  const Rebuild rebuild = size % 2 ? Rebuild::CrossWeighted : Rebuild::Summing;
  const MsiFile again = msi_of(table_of(file, rebuild), {file.name, {}});
  for (int angle = 0; angle < cut_points; ++angle) check(std::isfinite(again.horizontal[angle]) && again.horizontal[angle] >= 0);
  // Cuts that meet where they cross, with the one peak at boresight on
  // the horizon, come back whole.
  bool cuts_agree = file.horizontal[0] == 0 && file.vertical[0] == 0 && file.horizontal[180] == file.vertical[180];
  for (int angle = 1; angle < cut_points; ++angle) {
    cuts_agree = cuts_agree && file.horizontal[angle] > 0 && file.vertical[angle] > 0;
  }
  if (cuts_agree) check_same_cuts(file, again);
  return 0;
}
