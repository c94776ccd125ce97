// Screen column and row of a point-table value.
#include "geometry/projection.h"

namespace kalmur {

// A v of 0 falls on column 270; at zoom 1, full scale reaches column 590 and minus full scale
// column -50.
long double screen_column(const Settings& settings, float v) {
  long double scaled = static_cast<long double>(settings.zoom_factor) * v / settings.full_scale;
  return (scaled + 1.0L) * 320.0L - 50.0L;
}

// Rows run downward: a v of 0 gives row 160, and at zoom 1 full scale gives row -80.
std::int32_t screen_row(const Settings& settings, float v) {
  long double scaled = static_cast<long double>(settings.zoom_factor) * v / settings.full_scale;
  return round_to_int32((1.0L - scaled) * 240.0L - 80.0L);
}

std::int16_t column_of(const Settings& settings, float v) {
  float stored = to_single(screen_column(settings, v));
  return round_to_int16(stored);
}

std::int16_t row_of(const Settings& settings, const Int16Arith& ints, float v) {
  return ints.narrow(screen_row(settings, v));
}

}  // namespace kalmur
