// A display without a screen to show: keys come from a fixed script. Used
// by the tests and by runs that must never wait (the fuzzers).
#pragma once

#include <deque>
#include <string>

#include "platform/display/display.h"

namespace kalmur {

class ScriptedDisplay : public Display {
 public:
  // `typed` is everything the user types, in order; lines end with '\n'.
  explicit ScriptedDisplay(std::string typed = {}) : keys_(typed.begin(), typed.end()) {}

  void present(const Screen&) override { ++frames_; }
  bool frame_due() override { return true; }
  void text_row_changed(int, std::string_view) override {}
  bool input_waiting() override { return true; }
  std::optional<std::uint8_t> poll_key() override;
  std::uint8_t wait_key(const Screen&) override;
  void flush_keys() override { keys_.clear(); }
  std::optional<std::string> read_line(const Screen&, const std::function<void(std::string_view)>& echo) override;
  void run_ended(const Screen&) override {}

  int frames() const { return frames_; }

 private:
  std::deque<char> keys_;
  int frames_ = 0;
};

}  // namespace kalmur
