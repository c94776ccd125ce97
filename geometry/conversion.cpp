// PLACEHOLDER: replaced by the conversion.
#include "geometry/conversion.h"
namespace kalmur {
long double degrees_to_radians(float angle_deg) { return angle_deg * 6.2831852 / 360.0; }
void convert_and_store(RunState&, std::int16_t, std::int16_t, float, std::int16_t) {}
}  // namespace kalmur
