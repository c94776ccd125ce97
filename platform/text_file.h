// The pattern file as the program reads it: a sequence of text items.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kalmur {

// Where a text file's bytes come from: a real file or bytes in memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills up to `capacity` bytes; returns how many, 0 at the end.
  virtual std::size_t read(std::uint8_t* into, std::size_t capacity) = 0;
};

class TextFile {
 public:
  // Opens a named file for input; the platform's file errors when it
  // cannot ("File not found", "Path not found", "Bad file name",
  // "Permission denied", "Path/File access error").
  static TextFile open_for_input(const std::string& name);
  static TextFile from_bytes(std::string bytes);

  explicit TextFile(std::unique_ptr<ByteSource> source);
  TextFile(TextFile&&) noexcept;
  TextFile& operator=(TextFile&&) noexcept;
  ~TextFile();

  // The next text item; "Input past end of file" when the file ends
  // before the item starts.
  std::string read_item();
  // True when no byte is left or the next byte is Ctrl-Z.
  bool at_end();
  void close();

 private:
  int peek();   // next byte, -1 at the end
  int next();   // consumes it
  std::unique_ptr<ByteSource> source_;
  std::uint8_t buffer_[65536];
  std::size_t position_ = 0, filled_ = 0;
};

// The first item of a line as prompted input takes it, and whether text
// follows it (then the platform answers "Redo from start").
struct PromptReply {
  std::string item;
  bool extra_text;
};
PromptReply first_item_of_line(std::string_view line);

}  // namespace kalmur
