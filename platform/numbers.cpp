// Rounding and stores under the program's number rules; the ones used
// most are inline in the header.
#include "platform/numbers.h"

#include <cmath>

namespace kalmur {

long double round_down(long double value) { return std::floor(value); }

}  // namespace kalmur
