// The parallel projection of point-table units onto the screen, around the
// picture centre (270, 160).
#pragma once

#include <cstdint>

#include "core/settings.h"
#include "platform/numbers.h"

namespace kalmur {

// (zoom x v / full scale + 1) x 320 - 50, unrounded.
long double screen_column(const Settings& settings, float v);
// (1 - zoom x v / full scale) x 240 - 80, rounded to a 32-bit integer.
std::int32_t screen_row(const Settings& settings, float v);

// The column as it is used: stored in single precision, then rounded.
std::int16_t column_of(const Settings& settings, float v);
// The row as it is used: the 32-bit row narrowed to 16 bits.
std::int16_t row_of(const Settings& settings, const Int16Arith& ints, float v);

}  // namespace kalmur
