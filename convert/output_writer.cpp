// The dispatch from an output format to its writer and its file kind.
#include "convert/output_writer.h"

#include "convert/csv/csv_file.h"
#include "convert/file_io.h"
#include "convert/msi/msi_file.h"

namespace kalmur::convert {

const FileKind& file_kind_of(OutputFormat format) {
  switch (format) {
    case OutputFormat::Msi: return msi_file_kind;
    case OutputFormat::Csv: return csv_file_kind;
    case OutputFormat::Pattern: break;
  }
  return pattern_file_kind;
}

std::string output_text(const PatternTable& table, const OutputOptions& options) {
  switch (options.format) {
    case OutputFormat::Msi: return msi_text(msi_of(table, options.msi));
    case OutputFormat::Csv: return csv_text(table);
    case OutputFormat::Pattern: break;
  }
  return pattern_file_of(table, options.pattern);
}

}  // namespace kalmur::convert
