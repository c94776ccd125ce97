// The headless display: the console's text mirrored as lines on standard
// output, keys and the typed reply read from standard input. The picture
// itself is only saved as a PNG (see ScreenFile).
#pragma once

#include <unistd.h>

#include <string>
#include <string_view>

#include "platform/display/display.h"
#include "platform/display/terminal_mirror.h"

namespace kalmur {

class TerminalDisplay : public Display {
 public:
  // Keys from `input_fd`, the text to `output_fd`, notices to `notice_fd`.
  explicit TerminalDisplay(int input_fd = STDIN_FILENO, int output_fd = STDOUT_FILENO,
                           int notice_fd = STDERR_FILENO);
  // Gives the terminal back its own settings.
  ~TerminalDisplay() override;
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  // Nothing to show: the mirror follows text_row_changed.
  void present(const Screen&) override {}
  // The text is worth telling only when the mirror may rewrite a line.
  bool frame_due() override { return mirror_.rewrite_due(); }
  void text_row_changed(int row, std::string_view text) override;
  bool input_waiting() override;
  std::optional<std::uint8_t> poll_key() override;
  std::uint8_t wait_key(const Screen& screen) override;
  void flush_keys() override;
  // A terminal reads the line with its own line editing; a pipe or file
  // gives its bytes up to the next line feed.
  std::optional<std::string> read_line(const Screen& screen,
                                       const std::function<void(std::string_view)>& echo) override;
  void run_ended(const Screen& screen) override;

  // A line for the user on the notice stream, kept clear of the text.
  void show_notice(std::string_view line);
  // Shown once, before the first key wait that waits for a key typed at
  // the terminal: nothing else would tell that the run waits.
  void set_key_wait_notice(std::string line) { key_wait_notice_ = std::move(line); }
  // The program's name, before the display's own notices.
  void set_program_name(std::string_view name) { notice_name_ = std::string(name) + ": "; }

 private:
  // The next byte; nothing when none is there yet, 0 bytes read at the end.
  enum class Read { Byte, Nothing, End };
  Read read_byte(std::uint8_t& byte);
  std::optional<std::string> read_reply();
  std::uint8_t whole_key(std::uint8_t first);
  void enter_key_mode_once();
  void give_terminal_back();

  int input_fd_, notice_fd_;
  bool input_is_terminal_;
  bool terminal_echoes_reply_;  // a reply typed at the terminal is on the screen already
  bool notices_share_output_;   // 2>&1: a notice goes into the text
  bool exhausted_ = false;      // standard input has ended
  bool hiding_echo_ = false;
  std::string key_wait_notice_;  // empty once shown
  std::string notice_name_;
  bool key_mode_refused_ = false;  // and told
  int continued_seen_ = 0;       // continues after a stop that a wait has seen
  TerminalMirror mirror_;
};

}  // namespace kalmur
