// Where the screen is shown and keys come from: the terminal when headless,
// a window where there is a display. The drawing never sees which.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/raster/screen.h"

namespace kalmur {

constexpr std::uint8_t key_enter = 13;
constexpr std::uint8_t key_backspace = 8;
// Escape, and every arrow or function key, which the terminal sends as an
// escape sequence taken whole.
constexpr std::uint8_t key_escape = 27;
// What a key wait ended by the break request answers: Ctrl-C.
constexpr std::uint8_t key_break = 3;

class Display {
 public:
  virtual ~Display() = default;

  // The screen has changed. Called at every progress point of the drawing,
  // so it must be cheap; a display shows a frame only when one is due.
  virtual void present(const Screen& screen) = 0;
  // Whether a progress point would show anything now. Asked at every one,
  // so it must be cheaper still: the console tells the changed text and
  // presents only when it says yes, and always before a wait, a reply, a
  // clear or a scroll.
  virtual bool frame_due() = 0;
  // The text of a console row changed (the terminal mirrors it).
  virtual void text_row_changed(int row, std::string_view text) = 0;
  // Where the text cursor stands while a reply is typed (row and column
  // from 1); row 0 when no reply is being typed. Only a display that draws
  // its own cursor needs it: the saved screen never shows one.
  virtual void text_cursor_at(int /*row*/, int /*column*/) {}

  // True when a key (or line) has been typed and not yet read, or the input
  // is exhausted: reading now would not wait.
  virtual bool input_waiting() = 0;
  // The next key, or nothing when no key waits; never waits. Once the input
  // is exhausted every poll answers Enter.
  virtual std::optional<std::uint8_t> poll_key() = 0;
  // Waits until a key is typed (without spinning) and returns it.
  virtual std::uint8_t wait_key(const Screen& screen) = 0;
  // Drops the keys typed and not yet read.
  virtual void flush_keys() = 0;
  // Reads one line of text for a prompt. `echo` shows the text typed so
  // far on the screen. Nothing when the input is exhausted.
  virtual std::optional<std::string> read_line(const Screen& screen,
                                               const std::function<void(std::string_view)>& echo) = 0;
  // The run has ended: show the last frame.
  virtual void run_ended(const Screen& screen) = 0;
};

}  // namespace kalmur
