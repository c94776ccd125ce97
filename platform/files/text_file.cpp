// The pattern file as the program reads it: opening a named file, the
// buffered byte stream, and the rules that cut it into text items.
#include "platform/files/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "platform/system/failure.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kalmur {

namespace {

// Small enough that what the reading leaves behind in the heap, which a
// run keeps while it paints and saves, is little; a large file then takes
// a few more reads, which cost less than the pages a larger buffer
// touches.
constexpr std::size_t buffer_size = 16384;
constexpr int ctrl_z = TextFile::ctrl_z;

// The bytes that end a plain item or are dropped from it.
bool needs_a_rule(char byte) {
  return byte == ',' || byte == '\r' || byte == '\n' || byte == '\0' || byte == ctrl_z;
}

constexpr std::uint64_t every_byte(std::uint8_t byte) { return 0x0101010101010101u * byte; }

// Whether any of the eight bytes is below `limit` (at most 128), or equal
// to `byte`: the borrow tricks that test all eight at once. A byte above a
// true one may be marked too, so the word is then looked at byte by byte.
bool any_below(std::uint64_t word, std::uint8_t limit) {
  return ((word - every_byte(limit)) & ~word & every_byte(0x80)) != 0;
}
bool any_equal(std::uint64_t word, std::uint8_t byte) { return any_below(word ^ every_byte(byte), 1); }

#if defined(__SSE2__)
// The bytes of sixteen that may need a rule, one bit each: all the rule
// bytes but the comma lie below the blank, so a signed comparison with it
// and one with the comma find them; tabs, the rarer control characters
// and bytes above 127 come with them and are told apart one by one.
unsigned rule_candidates(const char* at) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i hits = _mm_or_si128(_mm_cmplt_epi8(bytes, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')));
  return static_cast<unsigned>(_mm_movemask_epi8(hits));
}

// The first candidate that needs a rule, or null.
const char* first_with_a_rule(const char* from, std::uint64_t candidates) {
  for (; candidates != 0; candidates &= candidates - 1) {
    const char* const at = from + std::countr_zero(candidates);
    if (needs_a_rule(*at)) return at;
  }
  return nullptr;
}
#endif

}  // namespace

// Sixty-four bytes at a time where the machine compares sixteen at once,
// as a sample line is about that long, then thirty-two; then, or
// elsewhere, eight at a time: a word is looked at byte by byte only when
// it holds a byte below the blank or a comma.
const char* first_needing_a_rule(const char* from, const char* end) {
#if defined(__SSE2__)
  for (; end - from >= 64; from += 64) {
    const std::uint64_t candidates =
        (rule_candidates(from) | rule_candidates(from + 16) << 16) |
        std::uint64_t{rule_candidates(from + 32) | rule_candidates(from + 48) << 16} << 32;
    if (candidates == 0) continue;
    if (const char* const at = first_with_a_rule(from, candidates)) return at;
  }
  if (end - from >= 32) {
    const std::uint32_t candidates = rule_candidates(from) | rule_candidates(from + 16) << 16;
    if (const char* const at = first_with_a_rule(from, candidates)) return at;
    from += 32;
  }
  if (end - from >= 16) {
    if (const char* const at = first_with_a_rule(from, rule_candidates(from))) return at;
    from += 16;
  }
#endif
  for (; end - from >= 8; from += 8) {
    std::uint64_t word;
    std::memcpy(&word, from, sizeof word);
    if (!any_below(word, ' ') && !any_equal(word, ',')) continue;
    for (const char* byte = from; byte < from + 8; ++byte) {
      if (needs_a_rule(*byte)) return byte;
    }
  }
  while (from < end && !needs_a_rule(*from)) ++from;
  return from;
}

namespace {

// An open file descriptor, closed with the source.
class FileSource : public ByteSource {
 public:
  explicit FileSource(int descriptor) : descriptor_(descriptor) {}
  ~FileSource() override { ::close(descriptor_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::size_t read(std::uint8_t* into, std::size_t capacity) override {
    for (;;) {
      const ssize_t count = ::read(descriptor_, into, capacity);
      if (count >= 0) return static_cast<std::size_t>(count);
      if (errno != EINTR) fail(ErrorCode::PathFileAccessError);
    }
  }

  // Anything else (a FIFO, a device) could block a read or never end.
  bool is_regular_file() const {
    struct stat info {};
    return ::fstat(descriptor_, &info) == 0 && S_ISREG(info.st_mode);
  }

 private:
  int descriptor_;
};

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}

  std::size_t read(std::uint8_t* into, std::size_t capacity) override {
    const std::size_t count = std::min(capacity, bytes_.size() - taken_);
    std::memcpy(into, bytes_.data() + taken_, count);
    taken_ += count;
    return count;
  }

 private:
  std::string bytes_;
  std::size_t taken_ = 0;
};

ErrorCode open_error(int error) {
  switch (error) {
    case ENAMETOOLONG: return ErrorCode::BadFileName;
    // A name that leads nowhere is "File not found", whichever part of it is
    // missing; "Path not found" is for a path through something that is no
    // directory.
    case ENOENT: return ErrorCode::FileNotFound;
    case ENOTDIR: return ErrorCode::PathNotFound;
    case EACCES:
    case EPERM: return ErrorCode::PermissionDenied;
    default: return ErrorCode::PathFileAccessError;
  }
}

// The characters of an item as they are read: at most the longest item is
// kept, however long the item runs.
class ItemText {
 public:
  void add(int byte) {
    if (kept_.size() < TextFile::longest_item) kept_.push_back(static_cast<char>(byte));
    if (byte != ' ' && byte != '\t') has_text_ = true;
  }
  // A run of bytes that need no rule of their own, added at once.
  void add_run(std::string_view run) {
    kept_.append(run.substr(0, TextFile::longest_item - kept_.size()));
    if (run.find_first_not_of(" \t") != std::string_view::npos) has_text_ = true;
  }
  bool has_text() const { return has_text_; }
  std::string kept() { return std::move(kept_); }
  std::string without_trailing_blanks() {
    kept_.erase(std::min(kept_.size(), kept_.find_last_not_of(' ') + 1));
    return std::move(kept_);
  }

 private:
  std::string kept_;
  bool has_text_ = false;
};

}  // namespace

// The rules that cut a file's bytes into items.
class ItemReader {
 public:
  enum class End { Comma, LineBreak, FileEnd };
  struct Item {
    std::string text;
    End end;
    bool text_after_quote = false;
  };

  explicit ItemReader(TextFile& file) : file_(file) {}

  void skip_blanks_and_tabs() {
    while (file_.peek() == ' ' || file_.peek() == '\t') file_.next();
  }

  Item read() {
    skip_blanks_and_tabs();
    if (file_.at_end()) fail(ErrorCode::InputPastEndOfFile);
    if (file_.peek() == '"') return read_quoted();
    ItemText text;
    const End end = read_plain(text);
    return {text.without_trailing_blanks(), end};
  }

 private:
  // Up to a comma or CR (and the LF after it); the Ctrl-Z is left unread so
  // that the file stays at its end.
  End read_plain(ItemText& text) {
    bool after_dropped_line_feed = false;
    for (;;) {
      if (take_ordinary_run(text)) after_dropped_line_feed = false;
      const int byte = file_.peek();
      if (byte < 0 || byte == ctrl_z) return End::FileEnd;
      file_.next();
      if (byte == ',') return End::Comma;
      if (byte == '\r' && !after_dropped_line_feed) return end_line();
      after_dropped_line_feed = byte == '\n';
      if (byte == '\n') file_.dropped_line_feeds_ = true;
      if (byte != '\n' && byte != '\r' && byte != '\0') text.add(byte);
    }
  }

  // The buffered bytes up to the next comma, line break, NUL or Ctrl-Z go
  // into the item in one piece; false when there were none.
  bool take_ordinary_run(ItemText& text) {
    const char* begin = reinterpret_cast<const char*>(file_.buffer_.get()) + file_.position_;
    const char* end = reinterpret_cast<const char*>(file_.buffer_.get()) + file_.filled_;
    const char* stop = first_needing_a_rule(begin, end);
    if (stop == begin) return false;
    text.add_run(std::string_view(begin, static_cast<std::size_t>(stop - begin)));
    file_.position_ += static_cast<std::size_t>(stop - begin);
    return true;
  }

  End end_line() {
    if (file_.peek() == '\n') file_.next();
    return End::LineBreak;
  }

  // What follows the closing quote is read as a plain item and dropped, so
  // that the next item starts after the comma or line break.
  Item read_quoted() {
    file_.next();
    ItemText text;
    for (;;) {
      const int byte = file_.peek();
      if (byte < 0 || byte == ctrl_z) return {text.kept(), End::FileEnd};
      file_.next();
      if (byte == '"') break;
      if (byte == '\n') file_.dropped_line_feeds_ = true;
      if (byte != '\n' && byte != '\0') text.add(byte);
    }
    ItemText rest;
    const End end = read_plain(rest);
    return {text.kept(), end, rest.has_text()};
  }

  TextFile& file_;
};

TextFile TextFile::open_for_input(const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos) fail(ErrorCode::BadFileName);
  // O_NONBLOCK so that opening a FIFO with no writer returns at once; the
  // check below then refuses it. Regular files ignore the flag.
  const int descriptor = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) fail(open_error(errno));
  auto source = std::make_unique<FileSource>(descriptor);
  if (!source->is_regular_file()) fail(ErrorCode::PathFileAccessError);
  return TextFile(std::move(source));
}

TextFile TextFile::from_bytes(std::string bytes) {
  return TextFile(std::make_unique<MemorySource>(std::move(bytes)));
}

// The buffer is read only as far as it was filled, so it starts unwritten:
// it is not cleared for every file and every prompt's reply.
TextFile::TextFile(std::unique_ptr<ByteSource> source)
    : source_(std::move(source)), buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(buffer_size)) {}
TextFile::TextFile(TextFile&&) noexcept = default;
TextFile& TextFile::operator=(TextFile&&) noexcept = default;
TextFile::~TextFile() = default;

// The usual item: a plain one that ends in a comma, or in a CR whose next
// byte is in the buffer too, with no LF, NUL or Ctrl-Z before that. It is
// taken where it lies, by the same rules; anything else is read by the
// rules byte by byte, from the same place. It is taken for nearly every
// item of a file, so it is kept inside the reading of one, without a call.
[[gnu::always_inline]] inline std::optional<std::string_view> TextFile::plain_item_in_buffer() {
  if (!source_) return std::nullopt;
  const char* const buffer = reinterpret_cast<const char*>(buffer_.get());
  const char* start = buffer + position_;
  const char* const end = buffer + filled_;
  while (start < end && (*start == ' ' || *start == '\t')) ++start;
  if (start == end || *start == '"') return std::nullopt;
  const char* const stop = first_needing_a_rule(start, end);
  if (stop == end) return std::nullopt;
  const char* next_item;
  if (*stop == ',') {
    next_item = stop + 1;
  } else if (*stop == '\r' && stop + 1 < end) {
    next_item = stop + 1 + (stop[1] == '\n');
  } else {
    return std::nullopt;
  }
  const char* item_end = start + std::min<std::size_t>(static_cast<std::size_t>(stop - start), longest_item);
  while (item_end > start && item_end[-1] == ' ') --item_end;
  position_ = static_cast<std::size_t>(next_item - buffer);
  return std::string_view(start, static_cast<std::size_t>(item_end - start));
}

std::string_view TextFile::read_item() {
  if (std::optional<std::string_view> item = plain_item_in_buffer()) return *item;
  item_ = read_item_by_rules();
  return item_;
}

std::string TextFile::read_item_by_rules() { return ItemReader(*this).read().text; }

bool TextFile::at_end_of_buffer() {
  const int byte = peek();
  return byte < 0 || byte == ctrl_z;
}

void TextFile::close() {
  source_.reset();
  position_ = filled_ = 0;
}

int TextFile::peek() {
  if (!source_) fail(ErrorCode::BadFileNameOrNumber);
  if (position_ == filled_ && !refill()) return -1;
  return buffer_[position_];
}

int TextFile::next() {
  const int byte = peek();
  if (byte >= 0) ++position_;
  return byte;
}

bool TextFile::refill() {
  if (before_buffer_) before_buffer_();
  filled_ = source_->read(buffer_.get(), buffer_size);
  position_ = 0;
  return filled_ > 0;
}

PromptReply first_item_of_line(std::string_view line) {
  TextFile file = TextFile::from_bytes(std::string(line));
  ItemReader reader(file);
  reader.skip_blanks_and_tabs();
  if (file.at_end()) return {"", false};
  ItemReader::Item item = reader.read();
  reader.skip_blanks_and_tabs();
  const bool extra_text = item.end == ItemReader::End::Comma || item.text_after_quote || !file.at_end();
  return {std::move(item.text), extra_text};
}

WholeInput read_to_end(int descriptor, const std::function<bool()>& stop) {
  WholeInput input;
  std::size_t filled = 0;
  for (;;) {
    if (input.bytes.size() - filled < buffer_size) input.bytes.resize(filled + buffer_size);
    const ssize_t count = ::read(descriptor, input.bytes.data() + filled, input.bytes.size() - filled);
    if (count > 0) {
      filled += static_cast<std::size_t>(count);
      continue;
    }
    if (count < 0 && errno == EINTR && !stop()) continue;
    if (count < 0) input.error = errno;
    break;
  }
  input.bytes.resize(filled);
  return input;
}

}  // namespace kalmur
