// Reading pattern files as text items, the end-of-file test, opening named
// files, and the first item of a typed line.
#include "platform/files/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/test_run.h"

namespace kalmur {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;
using testing::error_of;

// Hands out one byte per read, so that every byte meets a buffer refill.
class TrickleSource : public ByteSource {
 public:
  explicit TrickleSource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t read(std::uint8_t* into, std::size_t) override {
    if (taken_ == bytes_.size()) return 0;
    *into = static_cast<std::uint8_t>(bytes_[taken_++]);
    return 1;
  }

 private:
  std::string bytes_;
  std::size_t taken_ = 0;
};

struct ItemCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> items;
  bool at_end_after;  // at_end() after the last item; the next read fails either way
};

const std::vector<ItemCase>& item_cases() {
  static const std::vector<ItemCase> cases = {
      {"CRLF lines", "one\r\ntwo\r\n", {"one", "two"}, true},
      {"last line without a break", "one\r\ntwo", {"one", "two"}, true},
      {"LF-only lines are one item", "one\ntwo\nthree\n", {"onetwothree"}, true},
      {"LF-only lines up to a comma", "a b\nc,d\ne\n", {"a bc", "de"}, true},
      {"commas split items", "1,2, 3\r\n", {"1", "2", "3"}, true},
      {"comma at the line end", "a,\r\nb", {"a", "", "b"}, true},
      {"leading blanks and tabs skipped", " \t a \tb  \r\n", {"a \tb"}, true},
      {"only blanks are trimmed at the end", "a \t \r\nb\t\r\n", {"a \t", "b\t"}, true},
      {"blank lines are empty items", "a\r\n\r\n  \r\nb\r\n", {"a", "", "", "b"}, true},
      {"trailing blank line", "a\r\n\r\n", {"a", ""}, true},
      {"Ctrl-Z ends the file", "a\r\n\x1a" "b\r\n", {"a"}, true},
      {"Ctrl-Z ends an item", "ab\x1a" "cd", {"ab"}, true},
      {"blanks after the last line break", "a\r\n   \t ", {"a"}, false},
      {"blanks before a Ctrl-Z", "a\r\n  \x1a", {"a"}, false},
      {"empty file", "", {}, true},
      {"only blanks", "   ", {}, false},
      {"NUL bytes are dropped", "a\0b\r\n\0\r\n"s, {"ab", ""}, true},
      {"CR after a dropped LF is dropped", "a\n\rb\r\n", {"ab"}, true},
      {"CR after a dropped LF of many", "a\n\n\rb\r", {"ab"}, true},
      {"LF CR LF inside an item", "a\n\r\nb\r\nc", {"ab", "c"}, true},
      {"lone CR ends the item", "a\r\r\nb", {"a", "", "b"}, true},
      {"quoted item keeps commas and blanks", "\"a, b \"\r\nc\r\n", {"a, b ", "c"}, true},
      {"text after the closing quote is dropped", "\"x\"junk,y\r\n", {"x", "y"}, true},
      {"blanks around a quoted item", "  \"q\"  ,r", {"q", "r"}, true},
      {"empty quoted item", "\"\"\r\n\"\"", {"", ""}, true},
      {"quoted item drops LF and NUL", "\"a\n\0b\"\r\n"s, {"ab"}, true},
      {"quote left open runs to the end", "\"abc\r\ndef", {"abc\rdef"}, true},
      {"quote left open stops at Ctrl-Z", "\"abc\x1a\"", {"abc"}, true},
      {"quote inside a plain item", "a\"b\",c", {"a\"b\"", "c"}, true},
  };
  return cases;
}

void expect_items(TextFile& file, const ItemCase& c) {
  for (const std::string& expected : c.items) {
    ASSERT_FALSE(file.at_end()) << "before \"" << expected << '"';
    EXPECT_EQ(file.read_item(), expected);
  }
  EXPECT_EQ(file.at_end(), c.at_end_after);
  EXPECT_EQ(error_of([&] { file.read_item(); }), ErrorCode::InputPastEndOfFile);
  EXPECT_EQ(error_of([&] { file.read_item(); }), ErrorCode::InputPastEndOfFile);
}

TEST(ReadItem, CutsFilesIntoItems) {
  for (const ItemCase& c : item_cases()) {
    SCOPED_TRACE(c.what);
    TextFile file = TextFile::from_bytes(c.bytes);
    expect_items(file, c);
  }
}

TEST(ReadItem, SameItemsWhenEveryByteNeedsARefill) {
  for (const ItemCase& c : item_cases()) {
    SCOPED_TRACE(c.what);
    TextFile file(std::make_unique<TrickleSource>(c.bytes));
    expect_items(file, c);
  }
}

// Hands out the bytes in reads of random lengths, so that buffer edges
// fall anywhere in an item and around its end.
class ChunkSource : public ByteSource {
 public:
  ChunkSource(std::string bytes, unsigned seed) : bytes_(std::move(bytes)), random_(seed) {}
  std::size_t read(std::uint8_t* into, std::size_t capacity) override {
    std::uniform_int_distribution<std::size_t> length(1, 24);
    const std::size_t count = std::min({length(random_), capacity, bytes_.size() - taken_});
    std::memcpy(into, bytes_.data() + taken_, count);
    taken_ += count;
    return count;
  }

 private:
  std::string bytes_;
  std::size_t taken_ = 0;
  std::mt19937 random_;
};

// Everything a run of reads shows: each item, whether the file was at its
// end after it, the error that stopped the reading, and the dropped line
// feeds.
struct ItemsRead {
  std::vector<std::string> items;
  std::vector<bool> at_end_after;
  std::optional<ErrorCode> error;
  bool dropped_line_feeds = false;
  bool operator==(const ItemsRead&) const = default;
};

template <class Read>
ItemsRead read_all(TextFile& file, Read read) {
  ItemsRead result;
  result.error = error_of([&] {
    for (int k = 0; k < 100000; ++k) {
      result.items.emplace_back(read(file));
      result.at_end_after.push_back(file.at_end());
    }
  });
  result.dropped_line_feeds = file.dropped_line_feeds();
  return result;
}

// Bytes that are mostly sample lines, with every byte that has a rule of
// its own mixed in.
std::string random_pattern_bytes(std::mt19937& random, std::size_t length) {
  static constexpr std::string_view common = "          0123456789.-";
  static constexpr std::string_view rare = ",\r\n\r\n\t\"\x1a\0 E"sv;
  std::string bytes;
  std::uniform_int_distribution<int> pick(0, 99);
  while (bytes.size() < length) {
    const int kind = pick(random);
    if (kind < 3) {
      bytes += rare[static_cast<std::size_t>(pick(random)) % rare.size()];
    } else if (kind < 6) {
      bytes += "\r\n";
    } else {
      bytes += common[static_cast<std::size_t>(pick(random)) % common.size()];
    }
  }
  return bytes;
}

// Bytes handed over one at a time: no item but an empty one before a comma
// lies whole in the buffer, so every item is taken byte by byte by the
// rules, the long way.
class OneByteSource : public ByteSource {
 public:
  explicit OneByteSource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t read(std::uint8_t* into, std::size_t capacity) override {
    if (taken_ == bytes_.size() || capacity == 0) return 0;
    into[0] = static_cast<std::uint8_t>(bytes_[taken_++]);
    return 1;
  }

 private:
  std::string bytes_;
  std::size_t taken_ = 0;
};

// The items taken where they lie in the buffer against the rules applied
// byte by byte, the long way: the same items, ends and errors, whatever
// the bytes and wherever the buffer edges fall.
TEST(ReadItem, ItemsTakenInTheBufferAreThoseOfTheRules) {
  std::mt19937 random(64);
  const auto read = [](TextFile& file) { return std::string(file.read_item()); };
  for (int k = 0; k < 400; ++k) {
    const std::string bytes = random_pattern_bytes(random, k < 390 ? 1 + random() % 300 : 65536 + random() % 2000);
    SCOPED_TRACE(::testing::PrintToString(bytes.substr(0, 300)));
    TextFile whole = TextFile::from_bytes(bytes), byte_by_byte(std::make_unique<OneByteSource>(bytes));
    const ItemsRead expected = read_all(byte_by_byte, read);
    EXPECT_TRUE(read_all(whole, read) == expected);
    TextFile chunked(std::make_unique<ChunkSource>(bytes, static_cast<unsigned>(k)));
    EXPECT_TRUE(read_all(chunked, read) == expected);
  }
}

// The search for the next byte with a rule, which both ways of reading an
// item use, against a plain search: from every start, to every end, with
// the rule bytes anywhere among blanks, digits, tabs and bytes above 127.
TEST(FirstNeedingARule, FindsTheFirstCommaLineBreakNulOrCtrlZ) {
  std::mt19937 random(5);
  const std::string_view bytes_to_use = ",\r\n\x1a\0 \t0123456789.-E\x1f\x80\xff\xac "sv;
  const auto has_a_rule = [](char c) { return c == ',' || c == '\r' || c == '\n' || c == '\0' || c == '\x1a'; };
  for (int k = 0; k < 3000; ++k) {
    std::string text(1 + random() % 160, ' ');  // past two blocks of sixty-four
    const std::size_t rules = random() % 4;  // mostly none or a few, as in sample lines
    for (char& c : text) {
      c = bytes_to_use[5 + random() % (bytes_to_use.size() - 5)];
      if (random() % 40 < rules) c = bytes_to_use[random() % 5];
    }
    for (std::size_t start = 0; start <= text.size(); start += 1 + random() % 5) {
      const std::size_t end = start + random() % (text.size() - start + 1);
      const char* from = text.data() + start;
      const char* const stop = text.data() + end;
      ASSERT_EQ(first_needing_a_rule(from, stop), std::find_if(from, stop, has_a_rule))
          << ::testing::PrintToString(text) << " from " << start << " to " << end;
    }
  }
}

TEST(ReadItem, LineFeedAfterACarriageReturnAcrossTheBufferEdge) {
  // The CR is the last byte of the first 64 KB; its LF comes with the next
  // fill and must still be taken with it, or the blank line below vanishes.
  TextFile file = TextFile::from_bytes(std::string(65535, ' ') + "\r\n\r\nb\r\n");
  EXPECT_EQ(file.read_item(), "");
  EXPECT_EQ(file.read_item(), "");
  EXPECT_EQ(file.read_item(), "b");
  EXPECT_TRUE(file.at_end());
}

TEST(ReadItem, TellsWhenALineFeedCameWithoutACarriageReturn) {
  const std::pair<std::string_view, bool> cases[] = {
      {"a\r\nb\r\n\r\n", false},
      {"a,b\r\n", false},
      {"a\nb\n", true},
      {"a\r\nb\nc\r\n", true},
      {"\"a\nb\"\r\n", true},
      {"a\n\rb\r\n", true},
  };
  for (auto [bytes, dropped] : cases) {
    TextFile file = TextFile::from_bytes(std::string(bytes));
    while (!file.at_end()) file.read_item();
    EXPECT_EQ(file.dropped_line_feeds(), dropped) << ::testing::PrintToString(std::string(bytes));
  }
}

TEST(ReadItem, LongItemsAreCutButReadToTheirEnd) {
  const std::string long_text(100000, 'x');
  TextFile file = TextFile::from_bytes(long_text + ",tail\r\n\"" + long_text + "\"\r\nlast");
  EXPECT_EQ(file.read_item(), std::string(TextFile::longest_item, 'x'));
  EXPECT_EQ(file.read_item(), "tail");
  EXPECT_EQ(file.read_item(), std::string(TextFile::longest_item, 'x'));
  EXPECT_EQ(file.read_item(), "last");
}

TEST(ReadItem, HugeItemOfLineFeedsReadsInLinearTime) {
  std::string bytes;
  for (int line = 0; line < 1000000; ++line) bytes += "1234567\n";
  const auto start = std::chrono::steady_clock::now();
  TextFile file = TextFile::from_bytes(bytes);
  EXPECT_EQ(file.read_item().size(), TextFile::longest_item);
  EXPECT_TRUE(file.at_end());
  // 8 MB: a few milliseconds when linear, minutes when not.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(ReadItem, TheBufferCheckCanEndTheMiddleOfAnItem) {
  // 1 MB without a comma or line break: the check before a later buffer
  // ends the read while the one item is still running.
  TextFile file = TextFile::from_bytes(std::string(1 << 20, 'x'));
  int buffers = 0;
  file.on_each_buffer([&] {
    if (++buffers == 3) fail(ErrorCode::Break);
  });
  EXPECT_EQ(error_of([&] { file.read_item(); }), ErrorCode::Break);
  EXPECT_EQ(buffers, 3);
}

TEST(ReadItem, ClosedFileIsBadFileNumber) {
  TextFile file = TextFile::from_bytes("a\r\nb\r\n");
  EXPECT_EQ(file.read_item(), "a");
  file.close();
  EXPECT_EQ(error_of([&] { file.read_item(); }), ErrorCode::BadFileNameOrNumber);
}

TEST(FirstItemOfLine, TakesTheItemAndSeesTextAfterIt) {
  struct Case { std::string_view line; std::string item; bool extra_text; };
  for (const Case& c : {Case{"abc", "abc", false}, {"a,b", "a", true}, {",", "", true}, {"", "", false},
                        {"  x  ", "x", false}, {"\"a,b\"", "a,b", false}, {"\t", "", false},
                        {"a,", "a", true}, {"\"a\" x", "a", true}, {"\"a\"  ", "a", false},
                        {"\"a\",", "a", true}, {"C:\\PAT\\ANT.DAT", "C:\\PAT\\ANT.DAT", false},
                        {"my file.dat", "my file.dat", false}, {"a\rb", "a", true}}) {
    const PromptReply reply = first_item_of_line(c.line);
    EXPECT_EQ(reply.item, c.item) << '"' << c.line << '"';
    EXPECT_EQ(reply.extra_text, c.extra_text) << '"' << c.line << '"';
  }
}

// A directory under /tmp, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kalmur_text_file_XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string file(const std::string& name, const std::string& bytes) const {
    const std::string full = path_ + "/" + name;
    std::ofstream(full, std::ios::binary) << bytes;
    return full;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(OpenForInput, ReadsAFileThroughTheBuffer) {
  TempDir dir;
  std::string bytes;
  for (int line = 1; line <= 20000; ++line) bytes += "  " + std::to_string(line) + "  \r\n";
  TextFile file = TextFile::open_for_input(dir.file("pattern.dat", bytes));
  for (int line = 1; line <= 20000; ++line) ASSERT_EQ(file.read_item(), std::to_string(line));
  EXPECT_TRUE(file.at_end());
  file.close();
}

TEST(OpenForInput, MapsFailuresToFileErrors) {
  TempDir dir;
  const std::string existing = dir.file("exists.dat", "x\r\n");
  ASSERT_EQ(::mkfifo((dir.path() + "/pipe").c_str(), 0600), 0);
  struct Case { std::string name; ErrorCode expected; };
  for (const Case& c : {Case{dir.path() + "/missing.dat", ErrorCode::FileNotFound},
                        {"kalmur_no_such_pattern_file.dat", ErrorCode::FileNotFound},
                        {dir.path() + "/no_dir/missing.dat", ErrorCode::FileNotFound},
                        {dir.path() + "/no_dir/", ErrorCode::FileNotFound},
                        {existing + "/inside.dat", ErrorCode::PathNotFound},
                        {dir.path(), ErrorCode::PathFileAccessError},
                        {dir.path() + "/pipe", ErrorCode::PathFileAccessError},
                        {"/dev/null", ErrorCode::PathFileAccessError},
                        {std::string(5000, 'n'), ErrorCode::BadFileName},
                        {dir.path() + "/" + std::string(300, 'n'), ErrorCode::BadFileName},
                        {"", ErrorCode::BadFileName},
                        {existing + "\0x"s, ErrorCode::BadFileName}}) {
    EXPECT_EQ(error_of([&] { TextFile::open_for_input(c.name); }), c.expected) << c.name.substr(0, 80);
  }
}

TEST(OpenForInput, UnreadableFileIsPermissionDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  TempDir dir;
  const std::string name = dir.file("locked.dat", "x\r\n");
  ASSERT_EQ(::chmod(name.c_str(), 0), 0);
  EXPECT_EQ(error_of([&] { TextFile::open_for_input(name); }), ErrorCode::PermissionDenied);
}

}  // namespace
}  // namespace kalmur
