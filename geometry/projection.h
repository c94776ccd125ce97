// The parallel projection of point-table units onto the screen, around the
// picture centre (270, 160). Inline: the painting projects every corner of
// every patch, some sixty thousand a run.
#pragma once

#include <cstdint>

#include "base/settings.h"
#include "base/numbers.h"

namespace kalmur {

// (zoom x v / full scale + 1) x 320 - 50, unrounded.
inline long double screen_column(const Settings& settings, float v) {
  long double scaled = static_cast<long double>(settings.zoom_factor) * v / settings.full_scale;
  return (scaled + 1.0L) * 320.0L - 50.0L;
}

// (1 - zoom x v / full scale) x 240 - 80, rounded to a 32-bit integer.
inline std::int32_t screen_row(const Settings& settings, float v) {
  long double scaled = static_cast<long double>(settings.zoom_factor) * v / settings.full_scale;
  return round_to_int32((1.0L - scaled) * 240.0L - 80.0L);
}

// The column as it is used: stored in single precision, then rounded.
inline std::int16_t column_of(const Settings& settings, float v) {
  float stored = to_single(screen_column(settings, v));
  return round_to_int16(stored);
}

// The row as it is used: the 32-bit row narrowed to 16 bits.
inline std::int16_t row_of(const Settings& settings, const Int16Arith& ints, float v) {
  return ints.narrow(screen_row(settings, v));
}

}  // namespace kalmur
