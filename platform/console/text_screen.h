// Text on the graphics screen: 30 rows of 80 cells of 8 x 16 pixels, the
// cursor, and the lines the display hears of.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console/display_link.h"
#include "platform/raster/screen.h"

namespace kalmur {

class TextScreen {
 public:
  static constexpr int rows = 30;
  static constexpr int columns = 80;
  static constexpr int cell_width = 8;
  static constexpr int cell_height = 16;
  // Text is drawn in this attribute on cells of attribute 0.
  static constexpr std::uint8_t text_attribute = 15;

  TextScreen(Screen& screen, DisplayLink& display);

  // The screen clear: all pixels 0, the cursor to row 1, column 1.
  void clear_screen();
  // Rows 1 to 30, columns 1 to 80; "Illegal function call" outside.
  void locate(int row, int column);
  // Prints at the cursor, which stays after the text. A character that
  // finds the cursor past column 80 goes to the next row; below row 30 the
  // screen scrolls up one row.
  void print(std::string_view text);
  // Blank or "-", the digits, one blank, a line break.
  void print_integer(std::int16_t value);
  // The cursor to column 1 of the next row, scrolling below row 30.
  void line_break();
  // Each '\n' a line break.
  void print_lines(std::string_view text);

  // A progress point: when the display has a frame due, tells it the rows
  // changed since it last heard and lets it show the screen.
  void present();
  // The two halves of a progress point, for a caller that brings the
  // screen up to date only when a frame would show it: whether the display
  // has a frame due (asked once a progress point), and the frame itself.
  bool frame_due() { return display_->frame_due(); }
  void present_now();
  // Tells the display every line with a changed row, top to bottom: before
  // anything waits on what the display shows.
  void tell_changed_rows();
  // Tells the cursor's line with its blanks up to the cursor: the blank
  // after a prompt's question mark, where the reply goes.
  void tell_line_to_cursor();

  // Where the cursor stood, which stays the same place on the screen while
  // the text scrolls: a reply's echo returns to it.
  struct Mark {
    int row, column, line_base;
  };
  Mark mark() const { return {row_, column_, line_base_}; }
  // The cursor to the mark, as far up as the scrolling since has left it.
  void return_to(Mark mark);
  bool scrolled_since(Mark mark) const { return line_base_ != mark.line_base; }

  // Ready for another run on the same screen and display: no text, the
  // cursor at row 1, column 1, nothing left to tell. The screen itself is
  // its owner's to renew.
  void start_again();

  Screen& screen() { return screen_; }
  // The characters of a row (1 to 30), all 80 cells, blanks included.
  std::string_view row_text(int row) const;
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }

 private:
  void put_character(std::uint8_t code);
  void draw_cell(std::uint8_t code);
  void wrap();
  void next_row();
  void scroll_up();
  void forget_text();
  enum class TrailingBlanks { Dropped, KeptToCursor };
  struct LineRows {
    int first, last;
  };
  LineRows line_of(int row) const;
  void mark_changed(int row);
  void tell_line(LineRows line, TrailingBlanks blanks);
  std::size_t text_length(LineRows line) const;

  Screen& screen_;
  DisplayLink& display_;
  int row_ = 1, column_ = 1;
  std::array<std::array<char, columns>, rows> text_{};
  std::array<bool, rows> wrapped_{};  // the row goes on from the row above
  std::array<int, rows> extent_{};    // no text beyond this column
  int first_changed_ = rows + 1;      // the rows not yet told to the display
  int last_changed_ = 0;              // lie between these two, none when last < first
  std::array<bool, rows> changed_{};
  // Cells whose pixels show their character, as long as the screen's
  // change count is still the one after the text screen last drew: a
  // progress counter redraws only the digits that changed.
  std::array<std::array<bool, columns>, rows> shown_{};
  std::uint64_t changes_after_drawing_ = ~std::uint64_t{0};
  int line_base_ = 0;                 // what the display's line numbers add to a row
  std::string told_;                  // the text of a wrapped line, for the display
};

}  // namespace kalmur
