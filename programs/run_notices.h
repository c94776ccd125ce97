// What a run tells the user on standard error besides the screen: why it
// failed in words that name the file, and hints where the screen alone
// leaves the user guessing. Each notice is one line, without the program's
// name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "input/pattern_reader.h"
#include "platform/console/console.h"
#include "platform/system/failure.h"
#include "platform/system/profile.h"

namespace kalmur {

// The error report's message, with the file's name when the failure is the
// file's, and a hint where one helps. `file_name` is the reply to the
// prompt, empty when there was none.
std::vector<std::string> failure_notices(const Profile& profile, ErrorCode code, Place place,
                                         std::string_view file_name);

// Warnings about a file that gives an empty picture without an error: no
// header, lines that end in a line feed alone, samples without a number.
std::vector<std::string> reading_notices(const Reading& reading, std::string_view file_name);

}  // namespace kalmur
