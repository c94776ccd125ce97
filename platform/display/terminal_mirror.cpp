// The text mirror. A progress counter changes some 30000 times a run, so
// its line is rewritten at most about 30 times a second, and always once
// more with its final value when another row gets text or the run ends.
#include "platform/display/terminal_mirror.h"

namespace kalmur {

namespace {
constexpr std::string_view clear_to_end_of_line = "\x1b[K";
// A progress point comes every microsecond or so while a counter runs:
// this many of them are still far below the rewrite interval.
constexpr int asks_per_clock_reading = 32;
}

void TerminalMirror::row_changed(int row, std::string_view text) {
  bool break_from_blank_row = row == last_row_ + 1 && last_row_blank_;
  last_row_ = row;
  last_row_blank_ = text.empty();
  if (open_row_ != 0 && row == open_row_) {
    pending_.assign(text);
    // The blank after a prompt's question mark, dropped once the reply
    // failed, would only be rewritten invisibly: a log shows the prompt once.
    if (written_.starts_with(pending_) &&
        written_.find_first_not_of(' ', pending_.size()) == std::string::npos) {
      pending_ = written_;
    }
    if (pending_ != written_ && now_() - last_write_ >= rewrite_interval) rewrite(pending_);
    return;
  }
  if (break_from_blank_row) ++blank_lines_;
  if (!text.empty()) start_line(row, text);
}

bool TerminalMirror::rewrite_due() {
  if (asks_before_clock_ > 0) {
    --asks_before_clock_;
    return false;
  }
  asks_before_clock_ = asks_per_clock_reading - 1;
  return now_() - last_write_ >= rewrite_interval;
}

void TerminalMirror::start_line(int row, std::string_view text) {
  close_line();
  if (blank_lines_ > 0) output_(std::string(static_cast<std::size_t>(blank_lines_), '\n'));
  blank_lines_ = 0;
  output_(text);
  open_row_ = row;
  written_.assign(text);
  pending_.assign(text);
  last_write_ = now_();
}

void TerminalMirror::close_line() {
  if (open_row_ == 0) return;
  flush();
  output_("\n");
  open_row_ = 0;
}

void TerminalMirror::line_ended_elsewhere() {
  open_row_ = 0;
  blank_lines_ = 0;
}

void TerminalMirror::flush() {
  if (open_row_ != 0 && pending_ != written_) rewrite(pending_);
}

// A longer text that starts with what is shown only needs its new end.
void TerminalMirror::rewrite(std::string_view text) {
  std::string out;
  if (text.starts_with(written_)) {
    out = text.substr(written_.size());
  } else {
    out = "\r";
    out += text;
    if (kind_ == MirrorOutput::Terminal) {
      out += clear_to_end_of_line;
    } else if (text.size() < written_.size()) {
      out.append(written_.size() - text.size(), ' ');
    }
  }
  output_(out);
  written_.assign(text);
  last_write_ = now_();
}

void TerminalMirror::write_aside(std::string_view line, const Sink& aside, Aside where) {
  if (kind_ == MirrorOutput::Stream && where == Aside::SameStream) close_line();
  flush();
  bool shown = open_row_ != 0 && kind_ == MirrorOutput::Terminal;
  if (shown) output_(std::string("\r") + std::string(clear_to_end_of_line));
  aside(std::string(line) + "\n");
  if (shown) output_(written_);
}

void TerminalMirror::show_again() {
  if (open_row_ == 0 || kind_ != MirrorOutput::Terminal) return;
  flush();
  output_("\r" + written_ + std::string(clear_to_end_of_line));
}

void TerminalMirror::finish() {
  close_line();
  blank_lines_ = 0;
  last_row_ = 0;
  last_row_blank_ = false;
}

}  // namespace kalmur
