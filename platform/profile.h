// What the two programs do differently, as one small build profile chosen
// by each program's entry point (see programs/profiles.cpp).
#pragma once

#include <string_view>

#include "platform/failure.h"
#include "platform/numbers.h"

namespace kalmur {

// One message table: the text of each error number the program knows.
struct MessageTable {
  // The text for an error number, or nullptr when the table has no entry.
  const char* (*text_for)(ErrorCode code);
};

struct Profile {
  std::string_view module_name;     // shown in every report, padded to 8 characters
  int picture_row_offset;           // rows between a projected point and its picture position
  Overflow overflow_rule;           // 16-bit sums: range-tested or wrapped
  bool polls_break_between_steps;   // break and pause looked for before every step
  bool reports_line_part;           // "line No line number in " in the reports
  bool flushes_keys_after_report;   // keys typed after the last key are dropped
  MessageTable messages;
  std::string_view default_screen_file;  // the PNG written when headless
};

const Profile& kalmur_profile();
const Profile& kalmur1_profile();

}  // namespace kalmur
