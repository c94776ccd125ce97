// The text screen: text cells drawn from the console font and the cursor.
//
// The display hears of the text a line at a time: a line is a row and the
// rows its text wrapped onto, numbered by its first row plus a line base.
// Scrolling raises the base by one, so a line keeps its number while the
// screen scrolls; a clear raises it past every row that was shown, so no
// line after the clear takes the number of one before it (the terminal
// mirror rewrites a line by its number).
//
// The display hears of the changed lines, top to bottom, at the next
// progress point (present) where it has a frame due, when a row gets its
// first text, and before the text clears, scrolls, or anything waits on
// the display (a reply, a key): the progress counters change some 30000
// times a run, and telling every change cost more than drawing it.
#include "platform/console/text_screen.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/console/console_font.h"
#include "platform/system/failure.h"

namespace kalmur {

namespace {

constexpr std::uint8_t cell_attribute = 0;

// Eight pixels of a glyph row at once: for each value of the row's byte,
// its bits as attributes, the leftmost pixel in the high bit. Worked out by
// the compiler, so that a run builds no images of the glyphs.
using RowPixels = std::array<std::uint8_t, TextScreen::cell_width>;
constexpr std::array<RowPixels, 256> row_pixels = [] {
  std::array<RowPixels, 256> rows{};
  for (int bits = 0; bits < 256; ++bits) {
    for (int x = 0; x < TextScreen::cell_width; ++x) {
      const bool lit = (bits >> (TextScreen::cell_width - 1 - x)) & 1;
      rows[bits][x] = lit ? TextScreen::text_attribute : cell_attribute;
    }
  }
  return rows;
}();

}  // namespace

TextScreen::TextScreen(Screen& screen, DisplayLink& display) : screen_(screen), display_(display) {
  for (auto& row : text_) row.fill(' ');
}

void TextScreen::start_again() {
  forget_text();
  changed_.fill(false);
  for (auto& row : shown_) row.fill(false);
  first_changed_ = rows + 1;
  last_changed_ = 0;
  changes_after_drawing_ = ~std::uint64_t{0};
  line_base_ = 0;
  told_.clear();
}

void TextScreen::clear_screen() {
  tell_changed_rows();  // the text the clear wipes out was shown
  screen_.clear();
  line_base_ += rows + 1;  // one more: the first row is not the row after the last
  forget_text();
}

// No text, the cursor at row 1, column 1.
void TextScreen::forget_text() {
  for (auto& row : text_) row.fill(' ');
  wrapped_.fill(false);
  extent_.fill(0);
  row_ = column_ = 1;
}

void TextScreen::locate(int row, int column) {
  if (row < 1 || row > rows || column < 1 || column > columns) fail(ErrorCode::IllegalFunctionCall);
  row_ = row;
  column_ = column;
  mark_changed(row_);
}

void TextScreen::print(std::string_view text) {
  const bool first_text_of_row = extent_[row_ - 1] == 0;
  for (char character : text) {
    if (column_ > columns) wrap();
    put_character(static_cast<std::uint8_t>(character));
  }
  mark_changed(row_);
  // A label is told before the counts printed after it, so that the
  // terminal's log starts the line with the label alone.
  if (first_text_of_row) tell_changed_rows();
}

void TextScreen::put_character(std::uint8_t code) {
  if (screen_.changes() != changes_after_drawing_) {
    for (auto& row : shown_) row.fill(false);  // the screen was drawn on since
  }
  bool& shown = shown_[row_ - 1][column_ - 1];
  if (!shown || text_[row_ - 1][column_ - 1] != static_cast<char>(code)) {
    draw_cell(code);
    shown = true;
    changes_after_drawing_ = screen_.changes();
  }
  text_[row_ - 1][column_ - 1] = static_cast<char>(code);
  extent_[row_ - 1] = std::max(extent_[row_ - 1], column_);
  ++column_;
}

void TextScreen::draw_cell(std::uint8_t code) {
  const ConsoleFont::Glyph& glyph = console_font().glyph(code);
  const int top = (row_ - 1) * cell_height;
  std::uint8_t* cell_pixels = screen_.rows(top, top + cell_height - 1) + (column_ - 1) * cell_width;
  for (int y = 0; y < cell_height; ++y) {
    std::memcpy(cell_pixels + y * Screen::width, row_pixels[glyph[y]].data(), cell_width);
  }
}

void TextScreen::wrap() {
  next_row();
  wrapped_[row_ - 1] = true;
  column_ = 1;
}

void TextScreen::line_break() {
  next_row();
  wrapped_[row_ - 1] = false;
  column_ = 1;
  mark_changed(row_);
}

void TextScreen::next_row() {
  if (row_ < rows) {
    ++row_;
  } else {
    scroll_up();
  }
}

void TextScreen::scroll_up() {
  tell_changed_rows();  // by the line numbers they had before the scroll
  constexpr std::size_t row_bytes = static_cast<std::size_t>(Screen::width) * cell_height;
  constexpr std::size_t kept_bytes = row_bytes * (rows - 1);
  std::memmove(screen_.row(0), screen_.row(cell_height), kept_bytes);
  std::memset(screen_.row(Screen::height - cell_height), cell_attribute, row_bytes);
  std::move(text_.begin() + 1, text_.end(), text_.begin());
  text_.back().fill(' ');
  std::move(wrapped_.begin() + 1, wrapped_.end(), wrapped_.begin());
  wrapped_.back() = false;
  std::move(extent_.begin() + 1, extent_.end(), extent_.begin());
  extent_.back() = 0;
  ++line_base_;
}

// The row and the rows its text wrapped onto, and the row it wrapped from.
TextScreen::LineRows TextScreen::line_of(int row) const {
  int first = row;
  while (first > 1 && wrapped_[first - 1]) --first;
  int last = row;
  while (last < rows && wrapped_[last]) ++last;
  return {first, last};
}

void TextScreen::mark_changed(int row) {
  changed_[row - 1] = true;
  first_changed_ = std::min(first_changed_, row);
  last_changed_ = std::max(last_changed_, row);
}

// Each line with a changed row once, top to bottom.
void TextScreen::tell_changed_rows() {
  for (int row = first_changed_; row <= last_changed_; ++row) {
    if (!changed_[row - 1]) continue;
    const LineRows line = line_of(row);
    std::fill(changed_.begin() + line.first - 1, changed_.begin() + line.last, false);
    tell_line(line, TrailingBlanks::Dropped);
    row = line.last;
  }
  first_changed_ = rows + 1;
  last_changed_ = 0;
}

// Hands the display the whole line without its trailing blanks, or with
// those before the cursor (the blank after a prompt's question mark, where
// the reply goes).
void TextScreen::tell_line(LineRows line, TrailingBlanks blanks) {
  std::size_t length = text_length(line);
  if (blanks == TrailingBlanks::KeptToCursor && row_ >= line.first && row_ <= line.last) {
    length = std::max(length, static_cast<std::size_t>((row_ - line.first) * columns + column_ - 1));
  }
  if (line.first == line.last) {
    display_->text_row_changed(line.first + line_base_, std::string_view(text_[line.first - 1].data(), length));
    return;
  }
  told_.clear();
  for (int row = line.first; told_.size() < length; ++row) {
    told_.append(text_[row - 1].data(), std::min<std::size_t>(columns, length - told_.size()));
  }
  display_->text_row_changed(line.first + line_base_, told_);
}

// Up to the last character that is not a blank; only the columns up to a
// row's extent can hold one.
std::size_t TextScreen::text_length(LineRows line) const {
  for (int row = line.last; row >= line.first; --row) {
    for (int column = extent_[row - 1]; column > 0; --column) {
      if (text_[row - 1][column - 1] != ' ') return static_cast<std::size_t>((row - line.first) * columns + column);
    }
  }
  return 0;
}

std::string_view TextScreen::row_text(int row) const { return {text_[row - 1].data(), columns}; }

void TextScreen::print_integer(std::int16_t value) {
  // The sign or a blank, at most five digits, a blank: no allocation for
  // the counters' 30000 prints.
  char text[8];
  text[0] = value < 0 ? '-' : ' ';
  char* end = std::to_chars(text + 1, text + sizeof text, std::abs(static_cast<int>(value))).ptr;
  *end++ = ' ';
  print(std::string_view(text, static_cast<std::size_t>(end - text)));
  line_break();
}

void TextScreen::present() {
  if (frame_due()) present_now();
}

void TextScreen::present_now() {
  tell_changed_rows();
  display_->present(screen_);
}

void TextScreen::print_lines(std::string_view text) {
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
    print(text.substr(0, end));
    line_break();
    text.remove_prefix(end + 1);
  }
  print(text);
}

void TextScreen::tell_line_to_cursor() {
  tell_changed_rows();
  tell_line(line_of(row_), TrailingBlanks::KeptToCursor);
}

void TextScreen::return_to(Mark mark) {
  row_ = std::max(1, mark.row - (line_base_ - mark.line_base));
  column_ = mark.column;
}

}  // namespace kalmur
