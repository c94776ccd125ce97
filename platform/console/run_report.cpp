// The reports that end a run, word for word in each program, and the last
// key that takes the user back to the system.
#include "platform/console/run_report.h"

#include <algorithm>
#include <cstdio>

#include "platform/system/break_request.h"

namespace kalmur {

namespace {

constexpr std::size_t module_name_width = 8;

std::string message_of(const Profile& profile, ErrorCode code, bool stopped) {
  if (stopped) return "STOP";
  if (code == ErrorCode::Break) return "*Break*";
  const char* text = profile.messages.text_for(code);
  return text ? text : "Unprintable error";
}

std::string four_hex_digits(std::uint16_t value) {
  char digits[5];
  std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(value));
  return digits;
}

}  // namespace

int RunReport::end_run(ErrorCode code, bool stopped, Place place) {
  show(code, stopped, place);
  // An ending signal waits for nobody: the report is told and saved.
  if (ending_signal() == 0) wait_last_key();
  return exit_status(code, stopped);
}

void RunReport::show(ErrorCode code, bool stopped, Place place) {
  text_.print_lines(report_text(profile_, code, stopped, place));
  text_.print("Hit any key to return to system");
  text_.present_now();
  // The saved screen holds the finished picture after a stop; after an
  // error or a break, the screen as far as it got.
  saving_.save_at_wait(stopped ? ScreenFile::Announce::Picture : ScreenFile::Announce::Screen);
}

void RunReport::wait_last_key() {
  clear_break_request();  // Ctrl-C from now on answers the last prompt
  display_->flush_keys();
  display_->wait_key(text_.screen());
  const TextScreen::Mark before = text_.mark();
  text_.line_break();
  text_.tell_changed_rows();
  if (text_.scrolled_since(before)) saving_.save_at_wait(ScreenFile::Announce::Nothing);
  if (profile_.flushes_keys_after_report) display_->flush_keys();
  clear_break_request();
}

std::string report_text(const Profile& profile, ErrorCode code, bool stopped, Place place) {
  std::string text = "\n";
  text += message_of(profile, code, stopped);
  text += " in ";
  if (profile.reports_line_part) text += "line No line number in ";
  std::string name(profile.module_name);
  name.resize(std::max(name.size(), module_name_width), ' ');
  text += "module " + name;
  if (stopped || code != ErrorCode::Break) {
    text += " at address " + four_hex_digits(place.phase) + ":" + four_hex_digits(place.count);
  }
  return text + "\n\n";
}

int exit_status(ErrorCode code, bool stopped) {
  if (stopped) return 0;
  return code == ErrorCode::Break ? 130 : 1;
}

}  // namespace kalmur
