// What the two programs are to the user: their names, their reports and
// messages, when they look for a break and what they do with the keyboard.
// Each program's entry point picks one (see programs/program.h).
#pragma once

#include <string_view>

#include "platform/system/failure.h"

namespace kalmur {

// One message table: the text of each error number the program knows.
struct MessageTable {
  // The text for an error number, or nullptr when the table has no entry.
  const char* (*text_for)(ErrorCode code);
};

struct Profile {
  std::string_view module_name;     // shown in every report, padded to 8 characters
  bool polls_break_between_steps;   // break and pause looked for all through the run
  bool reports_line_part;           // "line No line number in " in the reports
  bool flushes_keys_after_report;   // keys typed after the last key are dropped
  MessageTable messages;
  std::string_view default_screen_file;  // the PNG written when headless
};

const Profile& kalmur_profile();
const Profile& kalmur1_profile();

}  // namespace kalmur
