// The palette set-up: all ten level colours yellow, the scratch colour white.
#include "render/palette.h"

#include <cmath>

#include "base/numbers.h"

namespace kalmur {

namespace {

// Red 63, green 63, blue 0: the colour of the whole surface.
constexpr std::int32_t surface_colour = 16191;

// Every level colour gets the same colour, so a nearer patch hides the
// farther ones whatever their levels.
void set_level_colours(Screen& screen) {
  float attribute_counter = first_level_attribute;
  while (attribute_counter <= static_cast<float>(last_level_attribute)) {
    screen.set_palette(round_to_int16(attribute_counter), surface_colour);
    attribute_counter = to_single(attribute_counter + 1.0L);
  }
}

// Blue 63 added to the surface colour: white.
void set_scratch_colour(Screen& screen) {
  const std::int32_t colour_value = round_to_int32(std::pow(2.0L, 16.0L) * 63.0L + surface_colour);
  screen.set_palette(scratch_attribute, colour_value);
}

}  // namespace

void set_up_palette(Screen& screen) {
  set_level_colours(screen);
  set_scratch_colour(screen);
}

}  // namespace kalmur
