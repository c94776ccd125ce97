// Samples become points: elevation, amplitude, radius, coordinates and the
// view tilt, stored as 16-bit integers in the point table.
#pragma once

#include <cstdint>

#include "base/point_table.h"
#include "base/settings.h"
#include "base/numbers.h"

namespace kalmur {

// angle x 6.2831852 / 360, both constants in double precision.
long double degrees_to_radians(float angle_deg);

// Converts one sample, stores it as point n and returns its radius.
std::int16_t convert_and_store(const Settings& settings, const Int16Arith& ints, PointTable& points,
                               std::int16_t vertical_angle_deg, std::int16_t azimuth_deg, float third_level_db,
                               std::int16_t n);

}  // namespace kalmur
