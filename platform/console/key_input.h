// The keyboard as a run meets it: prompted replies, key polls and key
// waits, shown on the text screen and read through the display.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console/display_link.h"
#include "platform/console/screen_saving.h"
#include "platform/console/text_screen.h"
#include "platform/system/profile.h"

namespace kalmur {

class KeyInput {
 public:
  // `profile` says whether a break request ends a key wait (kalmur) or
  // counts as a key (kalmur1).
  KeyInput(const Profile& profile, TextScreen& text, DisplayLink& display, ScreenSaving& saving)
      : profile_(profile), text_(text), display_(display), saving_(saving) {}

  // Shows the prompt and "? ", reads a line and returns its first item;
  // "Redo from start" and again when text follows the item. The break
  // request ends the run here in both programs; "Input past end of file"
  // when the input has ended.
  std::string prompted_input(std::string_view prompt);
  // The item the last prompt returned; empty before any.
  const std::string& last_reply() const { return last_reply_; }
  // A key if one waits, else nothing; no wait, no echo.
  std::optional<std::uint8_t> poll_key() { return display_->poll_key(); }
  // Key polls until one returns a key. The run waits so only when its
  // picture is complete.
  std::uint8_t wait_key();
  // Ready for another run: no reply yet.
  void start_again() { last_reply_.clear(); }

 private:
  std::string read_reply();
  std::function<void(std::string_view)> echo_at_cursor();

  const Profile& profile_;
  TextScreen& text_;
  DisplayLink& display_;
  ScreenSaving& saving_;
  std::string last_reply_;
};

}  // namespace kalmur
