// Each program as its entry point picks it: its profile (names, reports,
// messages, keyboard) and its drawing rules.
#pragma once

#include "base/drawing_rules.h"
#include "platform/system/profile.h"

namespace kalmur {

struct Program {
  const Profile& profile;
  DrawingRules rules;
};

// kalmur: the surface 20 rows below its projection, 16-bit sums range-tested.
const Program& kalmur_program();
// kalmur1: the surface 30 rows below its projection, 16-bit sums wrapped.
const Program& kalmur1_program();

}  // namespace kalmur
