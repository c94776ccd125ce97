// Samples become points: the elevation, the amplitude and radius, the
// coordinates before the view tilt, and the tilt into the viewing direction.
#include "geometry/conversion.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace kalmur {

namespace {

// Values of a slow function of a single-precision number, kept by the
// number's bit pattern so that each is worked out once: the samples of a
// row share their vertical angle, the rows repeat the same azimuths, the
// tilt never changes, and a pattern repeats a few hundred levels over
// thousands of samples. The values are exactly those the function gives.
// A key is never pushed out by another (open addressing); the table starts
// afresh when half full.
template <class Value>
class KeptValues {
 public:
  template <class Compute>
  const Value& get(float key, Compute compute) {
    const auto bits = std::bit_cast<std::uint32_t>(key);
    const std::size_t home = (bits * 2654435761u) >> (32 - capacity_bits);
    std::size_t at = home;
    for (; filled_[at]; at = (at + 1) % capacity) {
      if (keys_[at] == bits) return values_[at];
    }
    if (count_ == capacity / 2) {
      filled_.fill(false);
      count_ = 0;
      at = home;
    }
    filled_[at] = true;
    keys_[at] = bits;
    values_[at] = compute();
    ++count_;
    return values_[at];
  }

 private:
  static constexpr int capacity_bits = 10;
  static constexpr std::size_t capacity = std::size_t{1} << capacity_bits;
  std::array<std::uint32_t, capacity> keys_{};
  std::array<bool, capacity> filled_{};
  std::array<Value, capacity> values_{};
  std::size_t count_ = 0;
};

struct CosineSine {
  long double cosine, sine;
};

// cosl and sinl of a stored single-precision angle.
CosineSine cosine_sine(float angle_rad) {
  static KeptValues<CosineSine> kept;
  return kept.get(angle_rad, [angle_rad] { return CosineSine{cosl(angle_rad), sinl(angle_rad)}; });
}

// A vertical angle of 0 points straight up; a negative one lands on the far
// side of the centre from its positive twin.
std::int16_t elevation_of(const Int16Arith& ints, std::int16_t vertical_angle_deg) {
  if (vertical_angle_deg < 0) return ints.sub(vertical_angle_deg, 90);
  return ints.sub(90, vertical_angle_deg);
}

// powl(10, level / 20), the slowest step of a sample.
long double power_of_level(float level_db) {
  static KeptValues<long double> kept;
  return kept.get(level_db, [level_db] { return std::pow(10.0L, static_cast<long double>(level_db) / 20.0L); });
}

// 10^(level / 20) / level divisor: a level of 0 dB gives 1/6.
float amplitude_of(const Settings& settings, float level_db) {
  return to_single(power_of_level(level_db) / settings.level_divisor);
}

// The coordinates before the tilt, r times the first factor, times the second.
void store_untilted(PointTable& points, std::int16_t n, std::int16_t radius, float turned_azimuth_rad,
                    float elevation_rad) {
  long double r = radius;
  const CosineSine elevation = cosine_sine(elevation_rad);
  const CosineSine turned_azimuth = cosine_sine(turned_azimuth_rad);
  points.x[n] = round_to_int16(r * turned_azimuth.cosine * elevation.cosine);
  points.y[n] = round_to_int16(r * turned_azimuth.sine * elevation.cosine);
  points.z[n] = round_to_int16(r * elevation.sine);
}

// The draw-order slot points at the depth sentinel until the sort fills it.
void store_radius(PointTable& points, std::int16_t n, std::int16_t radius) {
  points.draw_order[n] = point_capacity;
  points.radius[n] = radius;
}

// Turns x and z about y by the tilt angle; the new z needs the old x.
void tilt_into_view(const Settings& settings, PointTable& points, std::int16_t n) {
  const CosineSine tilt = cosine_sine(settings.tilt_angle);
  const long double cos_tilt = tilt.cosine, sin_tilt = tilt.sine;
  const std::int16_t x0 = points.x[n];
  points.x[n] = round_to_int16(x0 * cos_tilt - points.z[n] * sin_tilt);
  points.z[n] = round_to_int16(x0 * sin_tilt + points.z[n] * cos_tilt);
}

}  // namespace

long double degrees_to_radians(float angle_deg) {
  return static_cast<long double>(angle_deg) * static_cast<long double>(6.2831852) /
         static_cast<long double>(360.0);
}

std::int16_t convert_and_store(const Settings& settings, const Int16Arith& ints, PointTable& points,
                               std::int16_t vertical_angle_deg, std::int16_t azimuth_deg, float third_level_db,
                               std::int16_t n) {
  const std::int16_t elevation_deg = elevation_of(ints, vertical_angle_deg);
  const float amplitude = amplitude_of(settings, third_level_db);
  const std::int16_t radius = round_to_int16(static_cast<long double>(settings.full_scale) * amplitude);
  const float elevation_rad = to_single(degrees_to_radians(elevation_deg));
  const float azimuth_rad = to_single(degrees_to_radians(azimuth_deg));
  const float turned_azimuth_rad = to_single(static_cast<long double>(azimuth_rad) + settings.azimuth_offset);
  store_untilted(points, n, radius, turned_azimuth_rad, elevation_rad);
  store_radius(points, n, radius);
  tilt_into_view(settings, points, n);
  return radius;
}

}  // namespace kalmur
