#include "convert/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>

#include "convert/conversion_error.h"

namespace kalmur::convert {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void fail_on(const std::string& what, const std::string& path, int error_number) {
  throw ConversionError(what + " " + path + ": " + std::strerror(error_number));
}

// Exclusive creation ("x") fails when the name exists, so the temporary is
// never someone else's file; a few random names are tried in turn.
FileHandle create_temporary_beside(const std::string& path, std::string& temporary) {
  std::random_device entropy;
  constexpr int attempts = 32;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(entropy()));
    temporary = path + suffix;
    if (std::FILE* file = std::fopen(temporary.c_str(), "wbx")) return FileHandle(file);
    if (errno != EEXIST) fail_on("cannot create a file beside", path, errno);
  }
  fail_on("cannot create a file beside", path, EEXIST);
}

void write_and_close(FileHandle file, std::string_view text, const std::string& temporary) {
  const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
  const int write_error = errno;
  if (!written) fail_on("cannot write", temporary, write_error);
  if (std::fclose(file.release()) != 0) fail_on("cannot write", temporary, errno);
}

}  // namespace

std::string read_whole_file(const std::string& path) {
  FileHandle file(std::fopen(path.c_str(), "rb"));
  if (!file) throw ConversionError(std::string("cannot open it: ") + std::strerror(errno));
  std::string text;
  char buffer[65536];
  std::size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text.append(buffer, count);
  if (std::ferror(file.get())) throw ConversionError(std::string("cannot read it: ") + std::strerror(errno));
  return text;
}

void replace_file(const std::string& path, std::string_view text) {
  std::string temporary;
  FileHandle file = create_temporary_beside(path, temporary);
  try {
    write_and_close(std::move(file), text, temporary);
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) fail_on("cannot replace", path, error.value());
  } catch (...) {
    std::remove(temporary.c_str());
    throw;
  }
}

}  // namespace kalmur::convert
