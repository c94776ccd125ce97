// Answers given in advance, in front of the display that would wait.
#include "platform/display/prepared_answers.h"

namespace kalmur {

// A reply still held counts as waiting input, so reading it never blocks.
bool PreparedAnswers::input_waiting() { return first_reply_ || display_->input_waiting(); }

std::optional<std::uint8_t> PreparedAnswers::poll_key() {
  // In a batch run every poll answers Enter at once; the wrapped display's keys are never read.
  if (answers_keys()) return key_enter;
  return display_->poll_key();
}

std::uint8_t PreparedAnswers::wait_key(const Screen& screen) {
  if (!answers_keys()) return display_->wait_key(screen);
  // The frame the wait would have shown is still offered to the display.
  display_->present(screen);
  return key_enter;
}

void PreparedAnswers::flush_keys() {
  if (!answers_keys()) display_->flush_keys();
}

std::optional<std::string> PreparedAnswers::read_line(const Screen& screen,
                                                      const std::function<void(std::string_view)>& echo) {
  if (!first_reply_) return display_->read_line(screen, echo);
  // Used once: the next prompt reads from the wrapped display unless set_first_reply gives
  // another.
  std::string reply = std::move(*first_reply_);
  first_reply_.reset();
  echo(reply);
  return reply;
}

}  // namespace kalmur
