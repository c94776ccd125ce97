// A scripted display that also records what the console asked of it: the
// key flushes and waits in order, the lines it was told, and whether input
// is waiting (settable, so that a test can make the console save first).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/scripted_display.h"

namespace kalmur::testing {

class RecordingDisplay : public ScriptedDisplay {
 public:
  using ScriptedDisplay::ScriptedDisplay;

  void text_row_changed(int row, std::string_view text) override { lines.emplace_back(row, std::string(text)); }
  bool frame_due() override { return due; }
  bool input_waiting() override { return typed_ahead; }
  std::optional<std::uint8_t> poll_key() override {
    if (!key_pending) return std::nullopt;
    return ScriptedDisplay::poll_key();
  }
  std::uint8_t wait_key(const Screen& screen) override {
    events.push_back("wait");
    if (on_wait) on_wait();
    return ScriptedDisplay::wait_key(screen);
  }
  void flush_keys() override {
    events.push_back("flush");
    ScriptedDisplay::flush_keys();
  }

  bool due = true;                 // frame_due()
  bool typed_ahead = true;         // input_waiting()
  bool key_pending = true;         // poll_key() may answer
  std::function<void()> on_wait;   // runs as a wait begins
  std::vector<std::string> events;
  std::vector<std::pair<int, std::string>> lines;
};

}  // namespace kalmur::testing
