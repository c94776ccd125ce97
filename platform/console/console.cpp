// The console: text cells drawn from the console font, the cursor, prompted
// input, key waits and the end-of-run reports.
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
// first text, and before the console clears, scrolls, asks for a reply or
// waits for a key: the progress counters change some 30000 times a run,
// and telling every change cost more than drawing it.
#include "platform/console/console.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/system/break_request.h"
#include "platform/console/console_font.h"
#include "platform/files/text_file.h"

namespace kalmur {

namespace {

constexpr std::uint8_t cell_attribute = 0;
constexpr std::size_t module_name_width = 8;

// Eight pixels of a glyph row at once: for each value of the row's byte,
// its bits as attributes, the leftmost pixel in the high bit. Worked out by
// the compiler, so that a run builds no images of the glyphs.
using RowPixels = std::array<std::uint8_t, Console::cell_width>;
constexpr std::array<RowPixels, 256> row_pixels = [] {
  std::array<RowPixels, 256> rows{};
  for (int bits = 0; bits < 256; ++bits) {
    for (int x = 0; x < Console::cell_width; ++x) {
      const bool lit = (bits >> (Console::cell_width - 1 - x)) & 1;
      rows[bits][x] = lit ? Console::text_attribute : cell_attribute;
    }
  }
  return rows;
}();

// What stands in for a display that is gone: it shows nothing and answers
// every wait at once, as an input that has ended does.
class NoDisplay : public Display {
 public:
  void present(const Screen&) override {}
  bool frame_due() override { return false; }
  void text_row_changed(int, std::string_view) override {}
  bool input_waiting() override { return true; }
  std::optional<std::uint8_t> poll_key() override { return key_enter; }
  std::uint8_t wait_key(const Screen&) override { return key_enter; }
  void flush_keys() override {}
  std::optional<std::string> read_line(const Screen&, const std::function<void(std::string_view)>&) override {
    return std::nullopt;
  }
  void run_ended(const Screen&) override {}
};

}  // namespace

Console::Console(const Profile& profile, Screen& screen, Display& display, ScreenFile& screen_file)
    : profile_(profile), screen_(screen), display_(&display), screen_file_(screen_file) {
  for (auto& row : text_) row.fill(' ');
}

void Console::start_again() {
  for (auto& row : text_) row.fill(' ');
  wrapped_.fill(false);
  extent_.fill(0);
  changed_.fill(false);
  for (auto& row : shown_) row.fill(false);
  first_changed_ = rows + 1;
  last_changed_ = 0;
  changes_after_drawing_ = ~std::uint64_t{0};
  row_ = column_ = 1;
  line_base_ = 0;
  told_.clear();
  last_reply_.clear();
}

void Console::clear_screen() {
  tell_changed_rows();  // the text the clear wipes out was shown
  screen_.clear();
  line_base_ += rows + 1;  // one more: the first row is not the row after the last
  for (auto& row : text_) row.fill(' ');
  wrapped_.fill(false);
  extent_.fill(0);
  row_ = column_ = 1;
}

void Console::locate(int row, int column) {
  if (row < 1 || row > rows || column < 1 || column > columns) fail(ErrorCode::IllegalFunctionCall);
  row_ = row;
  column_ = column;
  mark_changed(row_);
}

void Console::print(std::string_view text) {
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

void Console::put_character(std::uint8_t code) {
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

void Console::draw_cell(std::uint8_t code) {
  const ConsoleFont::Glyph& glyph = console_font().glyph(code);
  std::uint8_t* cell_pixels = screen_.row((row_ - 1) * cell_height) + (column_ - 1) * cell_width;
  for (int y = 0; y < cell_height; ++y) {
    std::memcpy(cell_pixels + y * Screen::width, row_pixels[glyph[y]].data(), cell_width);
  }
}

void Console::wrap() {
  next_row();
  wrapped_[row_ - 1] = true;
  column_ = 1;
}

void Console::line_break() {
  next_row();
  wrapped_[row_ - 1] = false;
  column_ = 1;
  mark_changed(row_);
}

void Console::next_row() {
  if (row_ < rows) {
    ++row_;
  } else {
    scroll_up();
  }
}

void Console::scroll_up() {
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
Console::LineRows Console::line_of(int row) const {
  int first = row;
  while (first > 1 && wrapped_[first - 1]) --first;
  int last = row;
  while (last < rows && wrapped_[last]) ++last;
  return {first, last};
}

void Console::mark_changed(int row) {
  changed_[row - 1] = true;
  first_changed_ = std::min(first_changed_, row);
  last_changed_ = std::max(last_changed_, row);
}

// Each line with a changed row once, top to bottom.
void Console::tell_changed_rows() {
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
void Console::tell_line(LineRows line, TrailingBlanks blanks) {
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
std::size_t Console::text_length(LineRows line) const {
  for (int row = line.last; row >= line.first; --row) {
    for (int column = extent_[row - 1]; column > 0; --column) {
      if (text_[row - 1][column - 1] != ' ') return static_cast<std::size_t>((row - line.first) * columns + column);
    }
  }
  return 0;
}

std::string_view Console::row_text(int row) const { return {text_[row - 1].data(), columns}; }

void Console::print_integer(std::int16_t value) {
  // The sign or a blank, at most five digits, a blank: no allocation for
  // the counters' 30000 prints.
  char text[8];
  text[0] = value < 0 ? '-' : ' ';
  char* end = std::to_chars(text + 1, text + sizeof text, std::abs(static_cast<int>(value))).ptr;
  *end++ = ' ';
  print(std::string_view(text, static_cast<std::size_t>(end - text)));
  line_break();
}

std::string Console::prompted_input(std::string_view prompt) {
  for (;;) {
    print(std::string(prompt) + "? ");
    tell_changed_rows();
    tell_line(line_of(row_), TrailingBlanks::KeptToCursor);
    std::string line = read_reply();
    line_break();
    PromptReply reply = first_item_of_line(line);
    if (!reply.extra_text) return last_reply_ = reply.item;
    print("Redo from start");
    line_break();
  }
}

// The line typed for a prompt; the display shows the question first when
// the reply has still to be typed, and so does the saved screen where the
// console saves at its waits.
std::string Console::read_reply() {
  if (!display_->input_waiting()) {
    present_now();
    save_at_wait(ScreenFile::Announce::Nothing);
  }
  display_->text_cursor_at(row_, column_);
  std::optional<std::string> line = display_->read_line(screen_, echo_at_cursor());
  display_->text_cursor_at(0, 0);
  if (break_requested()) fail(ErrorCode::Break);
  if (!line) fail(ErrorCode::InputPastEndOfFile);
  return *line;
}

// Shows the text typed so far from the cursor on; text that was shown
// before and is gone (a deleted character) is blanked.
std::function<void(std::string_view)> Console::echo_at_cursor() {
  return [this, start_row = row_, start_column = column_, start_base = line_base_,
          shown = std::size_t{0}](std::string_view typed) mutable {
    row_ = std::max(1, start_row - (line_base_ - start_base));
    column_ = start_column;
    print(typed);
    if (typed.size() < shown) {
      int row = row_, column = column_, base = line_base_;
      print(std::string(shown - typed.size(), ' '));
      row_ = std::max(1, row - (line_base_ - base));
      column_ = column;
    }
    shown = typed.size();
    tell_changed_rows();
    display_->text_cursor_at(row_, column_);
  };
}

std::optional<std::uint8_t> Console::poll_key() { return display_->poll_key(); }

std::uint8_t Console::wait_key() {
  tell_changed_rows();
  if (std::optional<std::uint8_t> key = poll_key()) return *key;
  present_now();
  save_at_wait(ScreenFile::Announce::Picture);
  std::uint8_t key = display_->wait_key(screen_);
  if (break_requested()) {
    if (profile_.polls_break_between_steps || ending_signal() != 0) fail(ErrorCode::Break);
    clear_break_request();  // kalmur1 takes the break for the key
  }
  return key;
}

void Console::present() {
  if (frame_due()) present_now();
}

void Console::present_now() {
  tell_changed_rows();
  display_->present(screen_);
}

void Console::print_lines(std::string_view text) {
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
    print(text.substr(0, end));
    line_break();
    text.remove_prefix(end + 1);
  }
  print(text);
}

int Console::end_run(ErrorCode code, bool stopped, Place place) {
  print_lines(report_text(profile_, code, stopped, place));
  print("Hit any key to return to system");
  present_now();
  // The saved screen holds the finished picture after a stop; after an
  // error or a break, the screen as far as it got.
  save_at_wait(stopped ? ScreenFile::Announce::Picture : ScreenFile::Announce::Screen);
  // An ending signal waits for nobody: the report is told and saved.
  if (ending_signal() != 0) return exit_status(code, stopped);
  clear_break_request();  // Ctrl-C from now on answers the last prompt
  display_->flush_keys();
  display_->wait_key(screen_);
  int base_before = line_base_;
  line_break();
  tell_changed_rows();
  if (line_base_ != base_before) save_at_wait(ScreenFile::Announce::Nothing);  // the line break scrolled the screen
  if (profile_.flushes_keys_after_report) display_->flush_keys();
  clear_break_request();
  return exit_status(code, stopped);
}

void Console::save_at_wait(ScreenFile::Announce announce) {
  if (saves_ == ScreenSaves::AtEveryWait) screen_file_.save(screen_, announce);
}

void Console::lose_display() {
  static NoDisplay no_display;
  display_ = &no_display;
}

namespace {

std::string message_of(const Profile& profile, ErrorCode code, bool stopped) {
  if (stopped) return "STOP";
  if (code == ErrorCode::Break) return "*Break*";
  const char* text = profile.messages.text_for(code);
  return text ? text : "Unprintable error";
}

std::string four_hex_digits(std::uint16_t value) {
  char digits[5];
  std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(value));
  return digits;
}

}  // namespace

std::string report_text(const Profile& profile, ErrorCode code, bool stopped, Place place) {
  std::string text = "\n";
  text += message_of(profile, code, stopped);
  text += " in ";
  if (profile.reports_line_part) text += "line No line number in ";
  std::string name(profile.module_name);
  name.resize(std::max(name.size(), module_name_width), ' ');
  text += "module " + name;
  if (stopped || code != ErrorCode::Break) {
    text += " at address " + four_hex_digits(place.phase) + ":" + four_hex_digits(place.count);
  }
  return text + "\n\n";
}

int exit_status(ErrorCode code, bool stopped) {
  if (stopped) return 0;
  return code == ErrorCode::Break ? 130 : 1;
}

}  // namespace kalmur
