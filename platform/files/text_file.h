// The pattern file as the program reads it: a sequence of text items, and
// the first item of a typed line as prompted input takes it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
  // The longest item text kept; a longer item is read to its end and the
  // rest of its characters are dropped.
  static constexpr std::size_t longest_item = 32767;
  // The byte that ends a file's text, wherever it stands.
  static constexpr int ctrl_z = 26;

  // Opens a named file for input; the platform's file errors when it
  // cannot ("File not found", "Path not found", "Bad file name",
  // "Permission denied", "Path/File access error"). Only regular files
  // open: a directory, a FIFO or a device gives "Path/File access error".
  static TextFile open_for_input(const std::string& name);
  static TextFile from_bytes(std::string bytes);

  explicit TextFile(std::unique_ptr<ByteSource> source);
  TextFile(TextFile&&) noexcept;
  TextFile& operator=(TextFile&&) noexcept;
  ~TextFile();

  // The next text item; "Input past end of file" when the file ends
  // before the item starts.
  //  - Blanks and tabs before the item are skipped.
  //  - A plain item runs to the next comma or CR, which is consumed, with
  //    an LF right after the CR. LF and NUL bytes in it are dropped, and a
  //    CR right after a dropped LF is dropped too instead of ending it.
  //    Blanks at its end are removed.
  //  - A quoted item is the text between its quote and the next one (LF
  //    and NUL dropped, commas, CRs and blanks kept). Whatever follows the
  //    closing quote up to the end of the item, read as a plain item, is
  //    discarded, so that the next item starts after the comma or line
  //    break.
  //  - The end of the file or a Ctrl-Z ends any item; the Ctrl-Z stays
  //    unread, so the file stays at its end.
  // "Bad file name or number" after close.
  // The item stays valid until the file is next read, asked whether it is
  // at its end, or closed: the usual one, a plain item whose end is in the
  // buffer already, is not copied out of it.
  std::string_view read_item();
  // True when no byte is left or the next byte is Ctrl-Z. Asked after
  // every item: a byte left in the buffer answers without a call.
  bool at_end() {
    if (source_ && position_ < filled_) return buffer_[position_] == ctrl_z;
    return at_end_of_buffer();
  }
  void close();
  // Called before each buffer of the file is read, however long the item
  // being read: it may end the run (a break).
  void on_each_buffer(std::function<void()> check) { before_buffer_ = std::move(check); }
  // True once a read item has dropped a line feed that no carriage return
  // came before: the file's lines end in a line feed alone, which does not
  // end an item.
  bool dropped_line_feeds() const { return dropped_line_feeds_; }

 private:
  friend class ItemReader;  // the item rules, in text_file.cpp

  // The item taken byte by byte by the rules: where the item does not lie
  // whole in the buffer, or needs a rule besides its ending comma or line
  // break.
  std::string read_item_by_rules();

  bool at_end_of_buffer();
  int peek();   // next byte, -1 at the end
  int next();   // consumes it
  bool refill();
  std::optional<std::string_view> plain_item_in_buffer();

  std::unique_ptr<ByteSource> source_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t position_ = 0, filled_ = 0;
  std::function<void()> before_buffer_;
  bool dropped_line_feeds_ = false;
  std::string item_;  // the last item read by the rules
};

// The first item of a line as prompted input takes it, and whether text
// follows it (then the platform answers "Redo from start"): a comma after
// the item, text after a closing quote, or any text after a line break
// other than blanks and tabs.
struct PromptReply {
  std::string item;
  bool extra_text;
};
PromptReply first_item_of_line(std::string_view line);

// All a descriptor gives until its end: a pattern file piped to the
// program is read whole before its run, so that the run can read it as
// it reads a named file.
struct WholeInput {
  std::string bytes;
  int error = 0;  // the errno of a read that failed, EINTR when `stop` said so; 0 at the end
};
// `stop` is asked each time a signal interrupts a read: true ends the
// reading there.
WholeInput read_to_end(int descriptor, const std::function<bool()>& stop);

// The first byte from `from` on that ends a plain item or is dropped from
// it (a comma, CR, LF, NUL or Ctrl-Z), or `end` when there is none.
const char* first_needing_a_rule(const char* from, const char* end);

}  // namespace kalmur
