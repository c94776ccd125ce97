// Samples become points: the elevation, the amplitude and radius, the
// coordinates before the view tilt, and the tilt into the viewing direction.
#include "geometry/conversion.h"

#include <cmath>

namespace kalmur {

namespace {

// A vertical angle of 0 points straight up; a negative one lands on the far
// side of the centre from its positive twin.
std::int16_t elevation_of(const RunState& state, std::int16_t vertical_angle_deg) {
  if (vertical_angle_deg < 0) return state.ints.sub(vertical_angle_deg, 90);
  return state.ints.sub(90, vertical_angle_deg);
}

// 10^(level / 20) / level divisor: a level of 0 dB gives 1/6.
float amplitude_of(const Settings& settings, float level_db) {
  long double power = std::pow(10.0L, static_cast<long double>(level_db) / 20.0L);
  return to_single(power / settings.level_divisor);
}

// The coordinates before the tilt, r times the first factor, times the second.
void store_untilted(RunState& state, std::int16_t n, std::int16_t radius, float turned_azimuth_rad,
                    float elevation_rad) {
  long double r = radius;
  long double cos_elevation = cosl(elevation_rad);
  state.step();
  state.points.x[n] = round_to_int16(r * cosl(turned_azimuth_rad) * cos_elevation);
  state.step();
  state.points.y[n] = round_to_int16(r * sinl(turned_azimuth_rad) * cos_elevation);
  state.step();
  state.points.z[n] = round_to_int16(r * sinl(elevation_rad));
}

// The draw-order slot points at the sentinel until the sort fills it.
void store_radius(RunState& state, std::int16_t n, std::int16_t radius) {
  state.step();
  state.points.draw_order[n] = state.settings.point_capacity;
  state.step();
  state.points.radius[n] = radius;
  state.step();
  if (radius > state.largest_radius) {
    state.step();
    state.largest_radius = radius;
  }
}

// Turns x and z about y by the tilt angle; the new z needs the old x.
void tilt_into_view(RunState& state, std::int16_t n) {
  long double cos_tilt = cosl(state.settings.tilt_angle);
  long double sin_tilt = sinl(state.settings.tilt_angle);
  state.step();
  std::int16_t x0 = state.points.x[n];
  state.step();
  state.points.x[n] = round_to_int16(x0 * cos_tilt - state.points.z[n] * sin_tilt);
  state.step();
  state.points.z[n] = round_to_int16(x0 * sin_tilt + state.points.z[n] * cos_tilt);
}

}  // namespace

long double degrees_to_radians(float angle_deg) {
  return static_cast<long double>(angle_deg) * static_cast<long double>(6.2831852) /
         static_cast<long double>(360.0);
}

void convert_and_store(RunState& state, std::int16_t vertical_angle_deg, std::int16_t azimuth_deg,
                       float third_level_db, std::int16_t n) {
  const Settings& settings = state.settings;
  state.step();
  std::int16_t elevation_deg = elevation_of(state, vertical_angle_deg);
  state.step();
  float amplitude = amplitude_of(settings, third_level_db);
  state.step();
  std::int16_t radius = round_to_int16(static_cast<long double>(settings.full_scale) * amplitude);
  state.step();
  float elevation_rad = to_single(degrees_to_radians(elevation_deg));
  state.step();
  float azimuth_rad = to_single(degrees_to_radians(azimuth_deg));
  state.step();
  float turned_azimuth_rad = to_single(static_cast<long double>(azimuth_rad) + settings.azimuth_offset);
  store_untilted(state, n, radius, turned_azimuth_rad, elevation_rad);
  store_radius(state, n, radius);
  tilt_into_view(state, n);
}

}  // namespace kalmur
