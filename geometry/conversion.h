// Samples become points: elevation, amplitude, radius, coordinates and the
// view tilt, stored as 16-bit integers in the point table.
#pragma once

#include <cstdint>

#include "driver/run_state.h"

namespace kalmur {

// angle x 6.2831852 / 360, both constants in double precision.
long double degrees_to_radians(float angle_deg);

// Converts one sample and stores it as point n; raises the largest radius.
void convert_and_store(RunState& state, std::int16_t vertical_angle_deg, std::int16_t azimuth_deg,
                       float third_level_db, std::int16_t n);

}  // namespace kalmur
