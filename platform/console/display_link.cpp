// What stands in for a display that is gone.
#include "platform/console/display_link.h"

namespace kalmur {

namespace {

// It shows nothing and answers every wait at once, as an input that has
// ended does. It keeps no state, so one serves every run.
class NoDisplay : public Display {
 public:
  void present(const Screen&) override {}
  bool frame_due() override { return false; }
  void text_row_changed(int, std::string_view) override {}
  bool input_waiting() override { return true; }
  std::optional<std::uint8_t> poll_key() override { return key_enter; }
  std::uint8_t wait_key(const Screen&) override { return key_enter; }
  void flush_keys() override {}
  std::optional<std::string> read_line(const Screen&, const std::function<void(std::string_view)>&) override {
    return std::nullopt;
  }
  void run_ended(const Screen&) override {}
};

NoDisplay no_display;

}  // namespace

void DisplayLink::lose() { display_ = &no_display; }

}  // namespace kalmur
