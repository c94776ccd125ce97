// The console's text as lines on a terminal or in a log: each row that gets
// text becomes a line, a progress counter is rewritten in place on its own
// line, and blank rows that line breaks leave become blank lines.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace kalmur {

// Whether the lines go to a terminal, where an in-place rewrite can clear
// the rest of the line, or to a pipe or file, where it pads with blanks.
enum class MirrorOutput { Terminal, Stream };

class TerminalMirror {
 public:
  using Sink = std::function<void(std::string_view)>;
  using Clock = std::chrono::steady_clock;
  // Rewrites of one line come at most this often; the last one is never lost.
  static constexpr Clock::duration rewrite_interval = std::chrono::milliseconds(33);

  // The clock that times the rewrites; a test gives one of its own, which
  // passes the interval only when the test says so.
  using Now = Clock::time_point (*)();

  TerminalMirror(Sink output, MirrorOutput kind, Now now = Clock::now)
      : output_(std::move(output)), kind_(kind), now_(now) {}

  // The console's text line `row` now reads `text` (trailing blanks gone).
  // A line keeps its number while the screen scrolls and no line takes the
  // number of one cleared away; a row one below the last one changed is
  // where a line break went.
  void row_changed(int row, std::string_view text);
  // The terminal itself has ended the current line (the Enter of a line
  // typed with the terminal's own echo).
  void line_ended_elsewhere();
  // Whether a rewrite held back could be written now: the time since the
  // last write has passed the interval. Asked at every progress point, so
  // it reads the clock only once in so many asks.
  bool rewrite_due();
  // Writes a rewrite still held back, before the program waits.
  void flush();
  // Writes a line through `aside` (a notice on another stream) so that it
  // does not run into the current line: on a terminal the current line is
  // cleared and shown again after it; a stream that `aside` writes into
  // too gets the current line ended first.
  enum class Aside { OwnStream, SameStream };
  void write_aside(std::string_view line, const Sink& aside, Aside where);
  // Writes the current line once more (the shell has had the terminal
  // meanwhile, after Ctrl-Z and fg).
  void show_again();
  // Ends the current line: the run is over. The next run's text starts
  // afresh.
  void finish();

 private:
  void start_line(int row, std::string_view text);
  void close_line();
  void rewrite(std::string_view text);

  Sink output_;
  MirrorOutput kind_;
  Now now_;
  int open_row_ = 0;          // the row on the terminal's current line; 0 when none
  std::string written_;       // what that line shows
  std::string pending_;       // its latest text, perhaps not yet written
  Clock::time_point last_write_{};
  int asks_before_clock_ = 0;  // rewrite_due answers no until this is 0
  int last_row_ = 0;          // the row last changed
  bool last_row_blank_ = false;
  int blank_lines_ = 0;       // owed before the next line
};

}  // namespace kalmur
