// A display without a screen to show: keys come from a fixed script. Used
// by the tests and by runs that must never wait (the fuzzers).
#pragma once

#include <deque>
#include <string>

#include "platform/display/display.h"

namespace kalmur {

// When a frame is due: at every chance, so that a test sees each count the
// run shows; or never, as for a display nobody watches, which sees the
// counts only where a phase ends.
enum class Frames { Always, Never };

class ScriptedDisplay : public Display {
 public:
  // `typed` is everything the user types, in order; lines end with '\n'.
  explicit ScriptedDisplay(std::string typed = {}, Frames frames = Frames::Always)
      : keys_(typed.begin(), typed.end()), frames_due_(frames) {}

  void present(const Screen&) override { ++frames_; }
  bool frame_due() override { return frames_due_ == Frames::Always; }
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
  Frames frames_due_;
  int frames_ = 0;
};

}  // namespace kalmur
