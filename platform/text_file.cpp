// PLACEHOLDER: replaced by the text file reader.
#include "platform/text_file.h"
#include "platform/failure.h"
namespace kalmur {
// Both constructors call fail, which always throws a Failure with FileNotFound, so neither ever
// returns a TextFile.
TextFile TextFile::open_for_input(const std::string&) { fail(ErrorCode::FileNotFound); }
TextFile TextFile::from_bytes(std::string) { fail(ErrorCode::FileNotFound); }
TextFile::TextFile(std::unique_ptr<ByteSource> source) : source_(std::move(source)) {}
TextFile::TextFile(TextFile&&) noexcept = default;
TextFile& TextFile::operator=(TextFile&&) noexcept = default;
TextFile::~TextFile() = default;
// Always throws a Failure with InputPastEndOfFile. at_end agrees by reporting the end at once.
std::string TextFile::read_item() { fail(ErrorCode::InputPastEndOfFile); }
bool TextFile::at_end() { return true; }
void TextFile::close() {}
PromptReply first_item_of_line(std::string_view line) { return {std::string(line), false}; }
}  // namespace kalmur
