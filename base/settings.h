// The fixed settings of a run, each with its exact single-precision value.
#pragma once

#include <cstdint>

namespace kalmur {

struct Settings {
  // Radius of a point of amplitude 1; unit of both projections; ring radius.
  float full_scale = 32767.0f;
  // Samples in one row of the pattern: neighbours in a patch.
  std::int16_t samples_per_row = 37;
  // Amplitude of a sample is 10^(level / 20) / level_divisor.
  std::int16_t level_divisor = 6;
  // One step below the single-precision number nearest to pi (40490FDA).
  float pi = 3.1415925f;
  // Scale of both projections; the ring limit.
  float zoom_factor = 3.0f;
  // The two angles are worked out from pi by make_fixed_settings; a
  // Settings made any other way has them at 0.
  // -7 pi / 32 (-39.375 degrees): the view tilt; ring heights.
  float tilt_angle = 0.0f;
  // 3 pi / 32 (16.875 degrees): turns every azimuth; ring points.
  float azimuth_offset = 0.0f;
};

// The settings as the run computes them at its start.
Settings make_fixed_settings();

}  // namespace kalmur
