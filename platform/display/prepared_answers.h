// A display whose answers are partly given in advance: the reply to the
// first prompt (the file named on the command line), and, in a batch run,
// every key wait answered at once with Enter. Everything else goes to the
// display it wraps.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/display/display.h"

namespace kalmur {

enum class KeyWaits { FromDisplay, AnsweredAtOnce };

class PreparedAnswers : public Display {
 public:
  PreparedAnswers(std::unique_ptr<Display> display, std::optional<std::string> first_reply, KeyWaits key_waits)
      : display_(std::move(display)), first_reply_(std::move(first_reply)), key_waits_(key_waits) {}

  void present(const Screen& screen) override { display_->present(screen); }
  bool frame_due() override { return display_->frame_due(); }
  void text_row_changed(int row, std::string_view text) override { display_->text_row_changed(row, text); }
  void text_cursor_at(int row, int column) override { display_->text_cursor_at(row, column); }
  bool input_waiting() override;
  std::optional<std::uint8_t> poll_key() override;
  std::uint8_t wait_key(const Screen& screen) override;
  void flush_keys() override;
  // The reply given in advance, shown as if typed; later replies are read.
  std::optional<std::string> read_line(const Screen& screen,
                                       const std::function<void(std::string_view)>& echo) override;
  void run_ended(const Screen& screen) override { display_->run_ended(screen); }

  // The next run's first reply, given in advance the same way: one
  // display serves every run of a batch.
  void set_first_reply(std::optional<std::string> reply) { first_reply_ = std::move(reply); }

 private:
  bool answers_keys() const { return key_waits_ == KeyWaits::AnsweredAtOnce; }

  std::unique_ptr<Display> display_;
  std::optional<std::string> first_reply_;
  KeyWaits key_waits_;
};

}  // namespace kalmur
