// The listing read a block at a time, and the output files written by the
// programs' safe save, each kind told by its first lines: the pattern
// file by its ANGLE header, the MSI file by a cut line, the CSV file by
// its header.
#include "convert/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "convert/conversion_error.h"
#include "convert/csv/csv_file.h"
#include "convert/msi/msi_file.h"
#include "convert/text_lines.h"

namespace kalmur::convert {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// The free text before the header is a few lines: the comments, the
// source, the table. Past this, a file that has shown no header is none.
constexpr std::size_t pattern_head_bytes = 16384;

bool has_pattern_header(std::string_view head) {
  for (std::size_t at = 0; at < head.size();) {
    if (head.substr(at).starts_with("ANGLE")) return true;
    const std::size_t line_break = head.find('\n', at);
    if (line_break == std::string_view::npos) break;
    at = line_break + 1;
  }
  return false;
}

// The cut lines stand after the header keys, a few hundred bytes in.
constexpr std::size_t msi_head_bytes = 16384;

bool has_cut_line(std::string_view head) {
  for (std::string_view line : lines_of(head)) {
    if (is_cut_line(line)) return true;
  }
  return false;
}

constexpr std::size_t csv_head_bytes = 4096;

bool has_csv_header(std::string_view head) {
  for (std::string_view line : lines_of(head)) {
    const std::string_view fields = without_comment(line);
    if (!fields.empty()) return is_csv_header(fields);
  }
  return false;
}

}  // namespace

const FileKind pattern_file_kind{"a pattern file", pattern_head_bytes, has_pattern_header};
const FileKind msi_file_kind{"an MSI antenna file", msi_head_bytes, has_cut_line};
const FileKind csv_file_kind{"a CSV pattern", csv_head_bytes, has_csv_header};

Listing read_listing_file(const std::string& path) {
  FileHandle file(std::fopen(path.c_str(), "rb"));
  if (!file) throw ConversionError(std::string("cannot open it: ") + std::strerror(errno));
  return parse_listing([&file](char* buffer, std::size_t size) {
    const std::size_t count = std::fread(buffer, 1, size, file.get());
    if (count == 0 && std::ferror(file.get())) throw ConversionError(std::string("cannot read it: ") + std::strerror(errno));
    return count;
  });
}

void replace_file(const PatternOutput& output, std::string_view text) {
  const SaveRequest request{.kind = *output.kind, .sync = output.sync, .input_path = output.input_path};
  safe_save(output.path, request, [text](const ByteSink& sink) {
    sink(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  });
}

}  // namespace kalmur::convert
