// A program's whole life: the display chosen from the environment, the
// main sequence, the report and the exit status.
#pragma once

#include "platform/profile.h"

namespace kalmur {

int run_program(const Profile& profile);

}  // namespace kalmur
