// The ring loop, the ring points and the spokes. Every loop variable is
// single precision and each step is added and stored in single precision:
// the number of passes (120 rings, 1440 points, 100 spoke samples) comes
// from those sums, and sums kept more precisely would run one pass more
// for the rings and the points (past the ring tables) and one fewer for
// the spokes.
#include "render/reference_rings.h"

#include <cmath>

#include "geometry/projection.h"
#include "render/palette.h"
#include "render/patch_geometry.h"

namespace kalmur {

namespace {

// The steps and the spoke bound are single-precision constants; with them
// the last ring parameter is 2.975002 and the last spoke fraction 0.98999935.
constexpr float ring_parameter_step = 0.025f;
constexpr float spoke_fraction_step = 0.01f;
constexpr float spoke_fraction_end = 0.99f;
constexpr std::int16_t points_between_spokes = 60;

// The angle loop's step and end, stored in single precision.
struct AngleLoop {
  float step;
  float end;
};

AngleLoop angle_loop(const Settings& settings) {
  return {to_single(settings.pi / 720.0L), to_single(2.0L * settings.pi)};
}

// Every ring walks the same angles A, so the cosine and sine of each ring
// point's turned angle A + 3 pi / 32, and the sine of the tilt, are worked
// out once per drawing: 1440 of each instead of 172800.
struct RingAngles {
  Table<long double> cosine{ring_points};  // by ring point number, 1 to 1440
  Table<long double> sine{ring_points};
  long double tilt_sine = 0.0L;
};

// The angle loop of a ring, without the drawing, yields the same angles.
RingAngles ring_angles(const Settings& settings) {
  RingAngles angles;
  const AngleLoop loop = angle_loop(settings);
  std::int16_t i = 1;
  float angle = 0.0f;
  while (angle <= loop.end) {
    const long double turned = static_cast<long double>(angle) + settings.azimuth_offset;
    angles.cosine[i] = std::cos(turned);
    angles.sine[i] = std::sin(turned);
    ++i;
    angle = to_single(angle + static_cast<long double>(loop.step));
  }
  angles.tilt_sine = std::sin(static_cast<long double>(settings.tilt_angle));
  return angles;
}

struct Ring {
  float radius_factor;  // R: the ring's radius is R full scales
  std::int16_t colour;
  const RingAngles& angles;
};

// Sets a pixel to the ring colour only where the background still shows.
template <class Coordinate>
void dot_on_background(RunState& state, Coordinate column, Coordinate row, int colour) {
  state.step();
  if (state.screen.read_pixel(column, row) != state.background_colour) return;
  state.step();
  state.screen.set_pixel(column, row, colour);
}

// Ring point i at angle A in the pattern's horizontal plane, tilted as the
// points are; only its height is needed after the tilt.
Pixel ring_point_position(RunState& state, const Ring& ring, std::int16_t i) {
  const Settings& settings = state.settings;
  RingTables& tables = state.rings;
  const long double distance = static_cast<long double>(ring.radius_factor) * settings.full_scale;
  tables.x[i] = to_single(distance * ring.angles.cosine[i]);
  tables.y[i] = to_single(distance * ring.angles.sine[i]);
  tables.z[i] = round_to_int32(tables.x[i] * ring.angles.tilt_sine);
  return {column_of(settings, tables.y[i]), row_of(settings, state.ints, static_cast<float>(tables.z[i]))};
}

// Samples from the picture centre towards the ring point, each position
// rounded only when the pixel is read or set.
void draw_spoke(RunState& state, const Ring& ring, Pixel ring_point, RingTally& tally) {
  const Settings& settings = state.settings;
  const Pixel centre{column_of(settings, 0.0f), row_of(settings, state.ints, 0.0f)};
  const Pixel offset{state.ints.sub(ring_point.column, centre.column), state.ints.sub(ring_point.row, centre.row)};
  float fraction = 0.0f;
  while (fraction <= spoke_fraction_end) {
    state.step();
    const float column = to_single(centre.column + offset.column * static_cast<long double>(fraction));
    const float row = to_single(centre.row + offset.row * static_cast<long double>(fraction));
    dot_on_background(state, column, row, ring.colour);
    ++tally.spoke_samples;
    tally.last_spoke_fraction = fraction;
    fraction = to_single(fraction + static_cast<long double>(spoke_fraction_step));
  }
  ++tally.spokes;
}

void draw_ring_point(RunState& state, const Ring& ring, std::int16_t i, RingTally& tally) {
  const Pixel point = ring_point_position(state, ring, i);
  dot_on_background(state, static_cast<int>(point.column), static_cast<int>(point.row), ring.colour);
  ++tally.ring_points;
  state.step();
  if (i % points_between_spokes == 0) draw_spoke(state, ring, point, tally);
}

void draw_ring(RunState& state, const Ring& ring, RingTally& tally) {
  const AngleLoop loop = angle_loop(state.settings);
  std::int16_t i = 1;
  float angle = 0.0f;
  while (angle <= loop.end) {
    state.step();
    draw_ring_point(state, ring, i, tally);
    i = state.ints.inc(i);
    angle = to_single(angle + static_cast<long double>(loop.step));
  }
}

}  // namespace

RingTally draw_and_tally_reference_rings(RunState& state) {
  RingTally tally;
  const RingAngles angles = ring_angles(state.settings);
  const float radius_multiplier = 1.0f;
  const float ring_limit = state.settings.zoom_factor;
  float ring_parameter = 0.0f;
  while (ring_parameter <= ring_limit) {
    state.step();
    state.at(tally.rings);
    const float radius_factor = to_single(std::pow(static_cast<long double>(ring_parameter), 3.0L) * radius_multiplier);
    draw_ring(state, Ring{radius_factor, outline_attribute, angles}, tally);
    ++tally.rings;
    tally.last_ring_parameter = ring_parameter;
    state.console.present();
    ring_parameter = to_single(ring_parameter + static_cast<long double>(ring_parameter_step));
  }
  return tally;
}

void draw_reference_rings(RunState& state) { draw_and_tally_reference_rings(state); }

}  // namespace kalmur
