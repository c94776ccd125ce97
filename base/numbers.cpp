// Rounding and stores under the program's number rules; the ones used
// most are inline in the header.
#include "base/numbers.h"

#include <cmath>

namespace kalmur {

long double round_down(long double value) { return std::floor(value); }

namespace detail {
bool sums_keep_64_bits() {
  volatile long double one = 1.0L;  // not folded at compile time: the sum must be made here
  return one + 0x1p-63L != 1.0L;
}
}  // namespace detail

}  // namespace kalmur
