// Rounding and stores under the program's number rules.
#include "platform/numbers.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace kalmur {

long double round_half_even(long double value) {
  // The program never leaves the default rounding mode, which rounds halves
  // to even; rintl is nearbyintl without saving the floating-point state.
  return std::rintl(value);
}

namespace {
template <class Int>
Int round_to(long double value) {
  long double rounded = round_half_even(value);
  if (!(rounded >= static_cast<long double>(std::numeric_limits<Int>::min()) &&
        rounded <= static_cast<long double>(std::numeric_limits<Int>::max()))) {
    fail(ErrorCode::Overflow);
  }
  return static_cast<Int>(rounded);
}
}  // namespace

std::int16_t round_to_int16(long double value) { return round_to<std::int16_t>(value); }
std::int32_t round_to_int32(long double value) { return round_to<std::int32_t>(value); }

long double round_down(long double value) { return std::floor(value); }

float to_single(long double value) {
  float stored = static_cast<float>(value);
  if (!std::isfinite(stored)) fail(ErrorCode::Overflow);
  return stored;
}

}  // namespace kalmur
