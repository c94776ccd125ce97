// The settings of a run, each with its exact single-precision value: the
// fixed ones, and the view and level scale the user may choose.
#pragma once

#include <cstdint>

namespace kalmur {

// Where the eye stands, in degrees as the user gives them: the turn about
// the vertical axis, added to every azimuth, and the height of the eye
// above the horizontal plane. The default is the picture's own view.
struct View {
  long double azimuth_deg = 16.875L;
  long double elevation_deg = 39.375L;
};

// How a sample's level sets its radius. Voltage: the amplitude itself,
// 10^(level / 20) / level divisor, so that 0 dB is one sixth of full
// scale. The others put the largest level of the pattern (the peak) at
// that radius and a level d dB below it at a fraction of it: Power
// 10^(-d / 10); Arrl 0.89^(d / 2), the log-periodic scale of amateur radio
// handbooks, where a sidelobe 20 dB down still shows; Decibel
// 1 - d / |floor| down to the floor, then the centre.
enum class ScaleKind { Voltage, Power, Arrl, Decibel };

struct LevelScale {
  ScaleKind kind = ScaleKind::Voltage;
  float floor_db = 0.0f;  // Decibel only: the level below the peak drawn at the centre
  float peak_db = 0.0f;   // the peak, found before the points are made; not used by Voltage
};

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
  // The two angles are worked out from pi and the view by make_settings;
  // a Settings made any other way has them at 0.
  // -elevation x pi / 180 (-39.375 degrees, -7 pi / 32, by default): the
  // view tilt; ring heights.
  float tilt_angle = 0.0f;
  // azimuth x pi / 180 (16.875 degrees, 3 pi / 32, by default): turns
  // every azimuth; ring points.
  float azimuth_offset = 0.0f;
  LevelScale scale{};
};

// The settings as the run computes them at its start, for a view and a
// level scale.
Settings make_settings(const View& view, const LevelScale& scale);

// The settings of the default view and the voltage scale.
Settings make_fixed_settings();

// Whether the two settings look from the same place, bit for bit.
bool same_view(const Settings& a, const Settings& b);

}  // namespace kalmur
