// Text on the graphics screen (30 rows of 80 cells of 8 x 16 pixels), the
// keyboard, and the reports that end a run.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display/display.h"
#include "platform/system/profile.h"
#include "platform/raster/screen.h"
#include "platform/files/screen_file.h"

namespace kalmur {

// Where in the run a failure came: shown after " at address " as
// phase:count, four and four hexadecimal digits.
struct Place {
  std::uint16_t phase = 0;  // the step of the main sequence
  std::uint16_t count = 0;  // the point, position or patch it was at
};

class Console {
 public:
  static constexpr int rows = 30;
  static constexpr int columns = 80;
  static constexpr int cell_width = 8;
  static constexpr int cell_height = 16;
  // Text is drawn in this attribute on cells of attribute 0.
  static constexpr std::uint8_t text_attribute = 15;

  // `profile` says whether a break request ends a key wait (kalmur) or
  // counts as a key (kalmur1).
  Console(const Profile& profile, Screen& screen, Display& display, ScreenFile& screen_file);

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
  // Shows the prompt and "? ", reads a line and returns its first item;
  // "Redo from start" and again when text follows the item. The break
  // request ends the run here in both programs; "Input past end of file"
  // when the input has ended.
  std::string prompted_input(std::string_view prompt);
  // The item the last prompt returned; empty before any.
  const std::string& last_reply() const { return last_reply_; }
  // A key if one waits, else nothing; no wait, no echo.
  std::optional<std::uint8_t> poll_key();
  // Key polls until one returns a key. The run waits so only when its
  // picture is complete.
  std::uint8_t wait_key();
  // A progress point: when the display has a frame due, tells it the rows
  // changed since it last heard and lets it show the screen.
  void present();
  // The two halves of a progress point, for a caller that brings the
  // screen up to date only when a frame would show it: whether the display
  // has a frame due (asked once a progress point), and the frame itself.
  bool frame_due() { return display_->frame_due(); }
  void present_now();

  // The report that ends a run (stop, error or break) and the last key.
  // Returns the exit status: 0 after the stop report, 1 after an error
  // report, 130 after the break report.
  int end_run(ErrorCode code, bool stopped, Place place);

  // When the screen goes to the run's screen file. At the end (as a run
  // starts): only the run's ending tells whether the screen may replace
  // what the file holds (see run_program.cpp), and the run's owner saves
  // it with save_screen. At every wait: before each reply and key is
  // waited for and with the report, so that whoever watches the file sees
  // what the run waits at (a window's run writing a file of its own).
  enum class ScreenSaves { AtTheEnd, AtEveryWait };
  void set_screen_saves(ScreenSaves saves) { saves_ = saves; }
  ScreenSaves screen_saves() const { return saves_; }
  // Saves the screen as it stands to the run's screen file.
  void save_screen(ScreenFile::Announce announce) { screen_file_.save(screen_, announce); }

  // Ready for another run on the same screen and display: no text, the
  // cursor at row 1, column 1, nothing left to tell. The screen itself is
  // its owner's to renew.
  void start_again();

  // The display is gone (its connection was lost): from now on nothing is
  // shown, every key wait is answered at once, and the console only keeps
  // the screen, which can still be saved.
  void lose_display();

  Screen& screen() { return screen_; }
  // The characters of a row (1 to 30), all 80 cells, blanks included.
  std::string_view row_text(int row) const;
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }

 private:
  void put_character(std::uint8_t code);
  void draw_cell(std::uint8_t code);
  void wrap();
  void line_break();
  void next_row();
  void scroll_up();
  enum class TrailingBlanks { Dropped, KeptToCursor };
  struct LineRows {
    int first, last;
  };
  LineRows line_of(int row) const;
  void mark_changed(int row);
  void tell_changed_rows();
  void tell_line(LineRows line, TrailingBlanks blanks);
  std::size_t text_length(LineRows line) const;
  void print_lines(std::string_view text);
  std::string read_reply();
  void save_at_wait(ScreenFile::Announce announce);
  std::function<void(std::string_view)> echo_at_cursor();

  const Profile& profile_;
  Screen& screen_;
  Display* display_;
  ScreenFile& screen_file_;
  ScreenSaves saves_ = ScreenSaves::AtTheEnd;
  int row_ = 1, column_ = 1;
  std::array<std::array<char, columns>, rows> text_{};
  std::array<bool, rows> wrapped_{};  // the row goes on from the row above
  std::array<int, rows> extent_{};    // no text beyond this column
  int first_changed_ = rows + 1;      // the rows not yet told to the display
  int last_changed_ = 0;              // lie between these two, none when last < first
  std::array<bool, rows> changed_{};
  // Cells whose pixels show their character, as long as the screen's
  // change count is still the one after the console last drew: a progress
  // counter redraws only the digits that changed.
  std::array<std::array<bool, columns>, rows> shown_{};
  std::uint64_t changes_after_drawing_ = ~std::uint64_t{0};
  int line_base_ = 0;                 // what the display's line numbers add to a row
  std::string told_;                  // the text of a wrapped line, for the display
  std::string last_reply_;
};

// The text of a report, without the final "Hit any key" part: used by
// end_run and by tests. `stopped` gives the stop report ("STOP").
std::string report_text(const Profile& profile, ErrorCode code, bool stopped, Place place);

// The exit status after a report: 0 stop, 1 error, 130 break.
int exit_status(ErrorCode code, bool stopped);

}  // namespace kalmur
