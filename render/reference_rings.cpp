// The ring loop, the ring points and the spokes. Every loop variable is
// single precision and each step is added and stored in single precision:
// the number of passes (120 rings, 1440 points, 100 spoke samples) comes
// from those sums, and sums kept more precisely would run one pass more
// for the rings and the points (past the ring tables) and one fewer for
// the spokes.
#include "render/reference_rings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "geometry/projection.h"
#include "platform/screen.h"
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

constexpr int off_the_screen = -1;  // what a pixel read off the screen gives

// Sets a pixel to the ring colour only where the background still shows.
// Tells whether the position is on the screen.
template <class Coordinate>
bool dot_on_background(RunState& state, Coordinate column, Coordinate row, int colour) {
  state.step();
  const int pixel = state.screen.read_pixel(column, row);
  if (pixel != state.background_colour) return pixel != off_the_screen;
  state.step();
  state.screen.set_pixel(column, row, colour);
  return true;
}

// A span of values of ring Y (or ring Z) whose projections all fall beyond
// the same edge of the screen. A projection keeps the order of the values,
// so every value between two that land beyond an edge lands beyond it too,
// and no overflow can come on the way. Spans learnt from the points worked
// out spare most points of the outer rings the projections, which would
// only find them off the screen.
template <class Value>
class OffScreenSpan {
 public:
  bool holds(Value value) const { return known_ && value >= low_ && value <= high_; }
  void widen_to(Value value) {
    low_ = known_ ? std::min(low_, value) : value;
    high_ = known_ ? std::max(high_, value) : value;
    known_ = true;
  }

 private:
  Value low_{}, high_{};
  bool known_ = false;
};

// Ring Y gives the column, ring Z the row.
struct OffScreenSpans {
  OffScreenSpan<float> left, right;
  OffScreenSpan<std::int32_t> above, below;

  bool hold(float y, std::int32_t z) const {
    return left.holds(y) || right.holds(y) || above.holds(z) || below.holds(z);
  }
  // Rows are learnt only where the narrowing to 16 bits leaves them as
  // they are: between two such rows none wraps round in kalmur1.
  void learn(float y, std::int32_t z, std::int16_t column, std::int32_t full_row) {
    if (column < 0) left.widen_to(y);
    if (column >= Screen::width) right.widen_to(y);
    if (full_row < 0 && full_row >= INT16_MIN) above.widen_to(z);
    if (full_row >= Screen::height && full_row <= INT16_MAX) below.widen_to(z);
  }
};

// Ring point i at angle A in the pattern's horizontal plane, tilted as the
// points are; only its height is needed after the tilt.
void store_ring_point(RunState& state, const Ring& ring, std::int16_t i) {
  RingTables& tables = state.rings;
  const long double distance = static_cast<long double>(ring.radius_factor) * state.settings.full_scale;
  tables.x[i] = to_single(distance * ring.angles.cosine[i]);
  tables.y[i] = to_single(distance * ring.angles.sine[i]);
  tables.z[i] = round_to_int32(tables.x[i] * ring.angles.tilt_sine);
}

// The screen position of ring point i: its column and its row, the 32-bit
// row narrowed to 16 bits.
Pixel ring_point_position(RunState& state, std::int16_t i, OffScreenSpans& off_screen) {
  const float y = state.rings.y[i];
  const std::int32_t z = state.rings.z[i];
  const std::int16_t column = column_of(state.settings, y);
  const std::int32_t full_row = screen_row(state.settings, static_cast<float>(z));
  off_screen.learn(y, z, column, full_row);
  return {column, state.ints.narrow(full_row)};
}

// Samples from the picture centre towards the ring point, each position
// rounded only when the pixel is read or set.
//
// Each coordinate of a sample only ever moves one way as T grows (every
// step of its sum and its rounding keeps the order), so a spoke that has
// left the screen never comes back: the samples after that would read no
// pixel, and only the passes of the loop are made. Most samples of the
// outer rings' spokes lie far off the screen.
void draw_spoke(RunState& state, const Ring& ring, Pixel ring_point, RingTally& tally) {
  const Settings& settings = state.settings;
  const Pixel centre{column_of(settings, 0.0f), row_of(settings, state.ints, 0.0f)};
  const Pixel offset{state.ints.sub(ring_point.column, centre.column), state.ints.sub(ring_point.row, centre.row)};
  bool was_on_screen = false, has_left_screen = false;
  float fraction = 0.0f;
  while (fraction <= spoke_fraction_end) {
    state.step();
    if (has_left_screen) {
      state.step();  // the pixel read, which would find none
    } else {
      const float column = to_single(centre.column + offset.column * static_cast<long double>(fraction));
      const float row = to_single(centre.row + offset.row * static_cast<long double>(fraction));
      const bool on_screen = dot_on_background(state, column, row, ring.colour);
      has_left_screen = was_on_screen && !on_screen;
      was_on_screen = was_on_screen || on_screen;
    }
    ++tally.spoke_samples;
    tally.last_spoke_fraction = fraction;
    fraction = to_single(fraction + static_cast<long double>(spoke_fraction_step));
  }
  ++tally.spokes;
}

// A point that a span puts off the screen is not projected: the pixel
// read would find no pixel there. A spoke's point always is.
void draw_ring_point(RunState& state, const Ring& ring, std::int16_t i, OffScreenSpans& off_screen,
                     RingTally& tally) {
  store_ring_point(state, ring, i);
  const bool has_spoke = i % points_between_spokes == 0;
  Pixel point{};
  if (!has_spoke && off_screen.hold(state.rings.y[i], state.rings.z[i])) {
    state.step();  // the pixel read
  } else {
    point = ring_point_position(state, i, off_screen);
    dot_on_background(state, static_cast<int>(point.column), static_cast<int>(point.row), ring.colour);
  }
  ++tally.ring_points;
  state.step();
  if (has_spoke) draw_spoke(state, ring, point, tally);
}

void draw_ring(RunState& state, const Ring& ring, OffScreenSpans& off_screen, RingTally& tally) {
  const AngleLoop loop = angle_loop(state.settings);
  std::int16_t i = 1;
  float angle = 0.0f;
  while (angle <= loop.end) {
    state.step();
    draw_ring_point(state, ring, i, off_screen, tally);
    i = state.ints.inc(i);
    angle = to_single(angle + static_cast<long double>(loop.step));
  }
}

}  // namespace

RingTally draw_and_tally_reference_rings(RunState& state) {
  RingTally tally;
  const RingAngles angles = ring_angles(state.settings);
  OffScreenSpans off_screen;
  const float radius_multiplier = 1.0f;
  const float ring_limit = state.settings.zoom_factor;
  float ring_parameter = 0.0f;
  while (ring_parameter <= ring_limit) {
    state.step();
    state.at(tally.rings);
    const float radius_factor = to_single(std::pow(static_cast<long double>(ring_parameter), 3.0L) * radius_multiplier);
    draw_ring(state, Ring{radius_factor, outline_attribute, angles}, off_screen, tally);
    ++tally.rings;
    tally.last_ring_parameter = ring_parameter;
    state.console.present();
    ring_parameter = to_single(ring_parameter + static_cast<long double>(ring_parameter_step));
  }
  return tally;
}

void draw_reference_rings(RunState& state) { draw_and_tally_reference_rings(state); }

}  // namespace kalmur
