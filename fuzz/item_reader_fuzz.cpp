// The item reader and the field conversion on arbitrary bytes: every item
// of the file is read and cut into a sample's fields, and the first line is
// taken as a reply to the prompt. The only failures allowed are the end of
// the file before an item and an overflow of a field; every item must obey
// the reader's rules.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "input/pattern_reader.h"
#include "platform/console/text.h"
#include "platform/files/text_file.h"

namespace {

using kalmur::ErrorCode;
using kalmur::Failure;

void check(bool condition) {
  if (!condition) std::abort();
}

// Line feeds and NUL bytes never reach an item, and an item keeps at most
// the longest item's characters.
void check_item(std::string_view item) {
  check(item.size() <= kalmur::TextFile::longest_item);
  check(item.find('\n') == std::string_view::npos);
  check(item.find('\0') == std::string_view::npos);
}

// A number read from text is never NaN and never a negative zero.
void check_number(std::string_view text) {
  const double number = kalmur::text_to_number(text);
  check(!std::isnan(number));
  check(number != 0 || !std::signbit(number));
}

void convert_fields(std::string_view item) {
  try {
    kalmur::read_sample_item(item);
  } catch (const Failure& failure) {
    check(failure.code() == ErrorCode::Overflow);
  }
}

// Every read takes at least one byte, so a file of n bytes has at most n
// items before its end.
void read_every_item(const std::string& bytes) {
  kalmur::TextFile file = kalmur::TextFile::from_bytes(bytes);
  std::size_t items = 0;
  while (!file.at_end()) {
    std::string item;
    try {
      item = file.read_item();
    } catch (const Failure& failure) {
      check(failure.code() == ErrorCode::InputPastEndOfFile);
      return;
    }
    check(++items <= bytes.size());
    check_item(item);
    check_number(item);
    convert_fields(item);
  }
}

void take_as_reply(std::string_view bytes) {
  const std::string_view line = bytes.substr(0, bytes.find('\n'));
  const kalmur::PromptReply reply = kalmur::first_item_of_line(line);
  check_item(reply.item);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  read_every_item(bytes);
  take_as_reply(bytes);
  check_number(bytes);
  return 0;
}
