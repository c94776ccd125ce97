// What the two programs do differently in the drawing itself: where the
// surface lands against the rings, and what a 16-bit sum out of range does.
#pragma once

#include "base/numbers.h"

namespace kalmur {

struct DrawingRules {
  int picture_row_offset;  // rows between a projected point and its picture position
  Overflow overflow_rule;  // 16-bit sums: range-tested or wrapped
};

}  // namespace kalmur
