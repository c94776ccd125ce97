// Each program as its entry point picks it: its profile (names, reports,
// messages, keyboard) and its drawing rules.
#pragma once

#include "base/drawing_rules.h"
#include "platform/system/profile.h"

namespace kalmur {

struct Program {
  const Profile& profile;
  DrawingRules rules;
  // The highest level of a pattern of one level everywhere whose picture
  // still fits the screen (found by drawing such spheres): told to a user
  // whose levels are too large.
  double largest_fitting_level_db;
};

// kalmur: the surface 20 rows below its projection, 16-bit sums range-tested,
// spheres up to +3.5 dB.
const Program& kalmur_program();
// kalmur1: the surface 30 rows below its projection, 16-bit sums wrapped,
// spheres up to +4 dB.
const Program& kalmur1_program();

}  // namespace kalmur
