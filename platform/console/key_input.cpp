// Prompted replies and key waits. Before anything waits on the user, the
// display hears of every changed line and shows the screen, and the screen
// is saved where it is saved at every wait: the user answers what is shown.
#include "platform/console/key_input.h"

#include "platform/files/text_file.h"
#include "platform/system/break_request.h"
#include "platform/system/failure.h"

namespace kalmur {

std::string KeyInput::prompted_input(std::string_view prompt) {
  for (;;) {
    text_.print(std::string(prompt) + "? ");
    text_.tell_line_to_cursor();
    std::string line = read_reply();
    text_.line_break();
    PromptReply reply = first_item_of_line(line);
    if (!reply.extra_text) return last_reply_ = reply.item;
    text_.print("Redo from start");
    text_.line_break();
  }
}

// The line typed for a prompt; the display shows the question first when
// the reply has still to be typed, and so does the saved screen where the
// screen is saved at every wait.
std::string KeyInput::read_reply() {
  if (!display_->input_waiting()) {
    text_.present_now();
    saving_.save_at_wait(ScreenFile::Announce::Nothing);
  }
  display_->text_cursor_at(text_.cursor_row(), text_.cursor_column());
  std::optional<std::string> line = display_->read_line(text_.screen(), echo_at_cursor());
  display_->text_cursor_at(0, 0);
  if (break_requested()) fail(ErrorCode::Break);
  if (!line) fail(ErrorCode::InputPastEndOfFile);
  return *line;
}

// Shows the text typed so far from the cursor on; text that was shown
// before and is gone (a deleted character) is blanked.
std::function<void(std::string_view)> KeyInput::echo_at_cursor() {
  return [this, start = text_.mark(), shown = std::size_t{0}](std::string_view typed) mutable {
    text_.return_to(start);
    text_.print(typed);
    if (typed.size() < shown) {
      const TextScreen::Mark end = text_.mark();
      text_.print(std::string(shown - typed.size(), ' '));
      text_.return_to(end);
    }
    shown = typed.size();
    text_.tell_changed_rows();
    display_->text_cursor_at(text_.cursor_row(), text_.cursor_column());
  };
}

std::uint8_t KeyInput::wait_key() {
  text_.tell_changed_rows();
  if (std::optional<std::uint8_t> key = poll_key()) return *key;
  text_.present_now();
  saving_.save_at_wait(ScreenFile::Announce::Picture);
  std::uint8_t key = display_->wait_key(text_.screen());
  if (break_requested()) {
    if (profile_.polls_break_between_steps || ending_signal() != 0) fail(ErrorCode::Break);
    clear_break_request();  // kalmur1 takes the break for the key
  }
  return key;
}

}  // namespace kalmur
