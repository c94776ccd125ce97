// The palette set-up: the ten level colours yellow, or a ramp with
// --shade, and the scratch colour white.
#include "render/palette.h"

#include <cmath>
#include <limits>

#include "base/numbers.h"
#include "geometry/level_scale.h"

namespace kalmur {

namespace {

// Red 63, green 63, blue 0: the colour of the whole surface.
constexpr std::int32_t surface_colour = 16191;

// A palette value: red, green and blue of 0 to 63, red the lowest byte.
constexpr std::int32_t palette_value(int red, int green, int blue) { return red + 256 * green + 65536 * blue; }

// Dark violet through blue and green to yellow: each colour lighter than
// the one before, none black (the background), the outline's blue or
// white, and told apart without the hue by those who see no red or green.
constexpr std::array<std::int32_t, level_attributes> ramp_colours{
    palette_value(17, 0, 21),  palette_value(18, 10, 30), palette_value(15, 18, 34), palette_value(12, 26, 35),
    palette_value(9, 32, 35),  palette_value(8, 39, 34),  palette_value(13, 45, 30), palette_value(27, 51, 22),
    palette_value(44, 55, 11), palette_value(63, 57, 9),
};

// Every level colour gets the same colour, so a nearer patch hides the
// farther ones whatever their levels.
void set_level_colours(Screen& screen) {
  float attribute_counter = first_level_attribute;
  while (attribute_counter <= static_cast<float>(last_level_attribute)) {
    screen.set_palette(round_to_int16(attribute_counter), surface_colour);
    attribute_counter = to_single(attribute_counter + 1.0L);
  }
}

void set_ramp_colours(Screen& screen) {
  for (int k = 0; k < level_attributes; ++k) {
    screen.set_palette(first_level_attribute + k, ramp_colours[static_cast<std::size_t>(k)]);
  }
}

// Blue 63 added to the surface colour: white.
void set_scratch_colour(Screen& screen) {
  const std::int32_t colour_value = round_to_int32(std::pow(2.0L, 16.0L) * 63.0L + surface_colour);
  screen.set_palette(scratch_attribute, colour_value);
}

}  // namespace

void set_up_palette(Screen& screen, Shading shading) {
  set_level_colours(screen);
  if (shading == Shading::Ramp) set_ramp_colours(screen);
  set_scratch_colour(screen);
}

// Attribute 6 + k takes q^4 from k / 10 up to (k + 1) / 10; the last also
// takes q = 1, the peak itself.
std::array<LevelBand, level_attributes> level_bands(const LevelScale& scale) {
  std::array<LevelBand, level_attributes> bands{};
  for (int k = 0; k < level_attributes; ++k) {
    const long double nearest_q = std::pow((k + 1) / 10.0L, 0.25L);
    const long double farthest_q = std::pow(k / 10.0L, 0.25L);
    bands[static_cast<std::size_t>(k)] = {
        below_peak_db(scale, nearest_q),
        k == 0 ? std::numeric_limits<long double>::infinity() : below_peak_db(scale, farthest_q)};
  }
  return bands;
}

}  // namespace kalmur
