// PLACEHOLDER: replaced by the console implementation.
#include "platform/console.h"
namespace kalmur {
// Keeps references only, so the profile, screen, display and screen file must outlive the console.
Console::Console(const Profile& profile, Screen& screen, Display& display, ScreenFile& screen_file)
    : profile_(profile), screen_(screen), display_(display), screen_file_(screen_file) {}
// Clearing the screen also puts the cursor back at row 1, column 1.
void Console::clear_screen() { screen_.clear(); row_ = column_ = 1; }
void Console::locate(int row, int column) { row_ = row; column_ = column; }
void Console::print(std::string_view) {}
void Console::print_integer(std::int16_t) {}
std::string Console::prompted_input(std::string_view) { return {}; }
// Key polls and waits go straight to the display, and a wait is handed the screen it shows while
// waiting.
std::optional<std::uint8_t> Console::poll_key() { return display_.poll_key(); }
std::uint8_t Console::wait_key() { return display_.wait_key(screen_); }
void Console::present() { display_.present(screen_); }
int Console::end_run(ErrorCode, bool, Place) { return 0; }
std::string report_text(const Profile&, ErrorCode, bool, Place) { return {}; }
}  // namespace kalmur
