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
#include "platform/raster/screen.h"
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

// What every ring point and spoke sample works with.
struct RingDrawing {
  Screen& screen;
  RingTables& tables;
  const Settings& settings;
  const Int16Arith& ints;
  std::int16_t background_colour;
  Progress& progress;
};

constexpr int off_the_screen = -1;  // what a pixel read off the screen gives

// Sets a pixel to the ring colour only where the background still shows.
// Tells whether the position is on the screen.
// A ring point's position is real; the dot goes to the nearest pixel, under
// the program's rounding rule.
template <class Coordinate>
bool dot_on_background(const RingDrawing& drawing, Coordinate real_column, Coordinate real_row, int colour) {
  const int column = int{round_to_int16(real_column)};
  const int row = int{round_to_int16(real_row)};
  const int pixel = drawing.screen.read_pixel(column, row);
  if (pixel != drawing.background_colour) return pixel != off_the_screen;
  drawing.screen.set_pixel(column, row, colour);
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
void store_ring_point(const RingDrawing& drawing, const Ring& ring, std::int16_t i) {
  RingTables& tables = drawing.tables;
  const long double distance = static_cast<long double>(ring.radius_factor) * drawing.settings.full_scale;
  tables.x[i] = to_single(distance * ring.angles.cosine[i]);
  tables.y[i] = to_single(distance * ring.angles.sine[i]);
  tables.z[i] = round_to_int32(tables.x[i] * ring.angles.tilt_sine);
}

// The screen position of ring point i: its column and its row, the 32-bit
// row narrowed to 16 bits.
Pixel ring_point_position(const RingDrawing& drawing, std::int16_t i, OffScreenSpans& off_screen) {
  const float y = drawing.tables.y[i];
  const std::int32_t z = drawing.tables.z[i];
  const std::int16_t column = column_of(drawing.settings, y);
  const std::int32_t full_row = screen_row(drawing.settings, static_cast<float>(z));
  off_screen.learn(y, z, column, full_row);
  return {column, drawing.ints.narrow(full_row)};
}

// Samples from the picture centre towards the ring point, each position
// rounded only when the pixel is read or set.
//
// Each coordinate of a sample only ever moves one way as T grows (every
// step of its sum and its rounding keeps the order), so a spoke that has
// left the screen never comes back: the samples after that would read no
// pixel, and only the passes of the loop are made. Most samples of the
// outer rings' spokes lie far off the screen.
void draw_spoke(const RingDrawing& drawing, const Ring& ring, Pixel ring_point) {
  const Settings& settings = drawing.settings;
  const Int16Arith& ints = drawing.ints;
  const Pixel centre{column_of(settings, 0.0f), row_of(settings, ints, 0.0f)};
  const Pixel offset{ints.sub(ring_point.column, centre.column), ints.sub(ring_point.row, centre.row)};
  bool was_on_screen = false, has_left_screen = false;
  float fraction = 0.0f;
  while (fraction <= spoke_fraction_end) {
    drawing.progress.check();
    if (!has_left_screen) {
      const float column = to_single(centre.column + offset.column * static_cast<long double>(fraction));
      const float row = to_single(centre.row + offset.row * static_cast<long double>(fraction));
      const bool on_screen = dot_on_background(drawing, column, row, ring.colour);
      has_left_screen = was_on_screen && !on_screen;
      was_on_screen = was_on_screen || on_screen;
    }
    fraction = to_single(fraction + static_cast<long double>(spoke_fraction_step));
  }
}

// A point that a span puts off the screen is not projected: the pixel
// read would find no pixel there. A spoke's point always is.
void draw_ring_point(const RingDrawing& drawing, const Ring& ring, std::int16_t i, OffScreenSpans& off_screen) {
  store_ring_point(drawing, ring, i);
  const bool has_spoke = i % points_between_spokes == 0;
  if (!has_spoke && off_screen.hold(drawing.tables.y[i], drawing.tables.z[i])) return;
  const Pixel point = ring_point_position(drawing, i, off_screen);
  dot_on_background(drawing, static_cast<int>(point.column), static_cast<int>(point.row), ring.colour);
  if (has_spoke) draw_spoke(drawing, ring, point);
}

void draw_ring(const RingDrawing& drawing, const Ring& ring, OffScreenSpans& off_screen) {
  const AngleLoop loop = angle_loop(drawing.settings);
  std::int16_t i = 1;
  float angle = 0.0f;
  while (angle <= loop.end) {
    drawing.progress.check();
    draw_ring_point(drawing, ring, i, off_screen);
    i = drawing.ints.inc(i);
    angle = to_single(angle + static_cast<long double>(loop.step));
  }
}

}  // namespace

void dot_reference_rings(Screen& screen, RingTables& tables, const Settings& settings, const Int16Arith& ints,
                         std::int16_t background_colour, Progress& progress) {
  const RingDrawing drawing{screen, tables, settings, ints, background_colour, progress};
  const RingAngles angles = ring_angles(settings);
  OffScreenSpans off_screen;
  const float radius_multiplier = 1.0f;
  const float ring_limit = settings.zoom_factor;
  float ring_parameter = 0.0f;
  for (int ring = 0; ring_parameter <= ring_limit; ++ring) {
    progress.unit(ring);
    const float radius_factor = to_single(std::pow(static_cast<long double>(ring_parameter), 3.0L) * radius_multiplier);
    draw_ring(drawing, Ring{radius_factor, outline_attribute, angles}, off_screen);
    progress.frame();
    ring_parameter = to_single(ring_parameter + static_cast<long double>(ring_parameter_step));
  }
}

}  // namespace kalmur
