// The palette set-up: the level colours and the scratch colour, and what
// each level colour stands for.
#pragma once

#include <array>

#include "base/settings.h"
#include "platform/raster/screen.h"

namespace kalmur {

constexpr int background_attribute = 0;
constexpr int outline_attribute = 1;
constexpr int scratch_attribute = 3;
constexpr int first_level_attribute = 6;
constexpr int last_level_attribute = 15;
constexpr int level_attributes = last_level_attribute - first_level_attribute + 1;

// The colours of the level attributes: all one colour (flat), or a ramp
// from dark to light, the lowest levels darkest.
enum class Shading { Flat, Ramp };

void set_up_palette(Screen& screen, Shading shading = Shading::Flat);

// The levels a level attribute marks, in dB below the peak: from
// `nearest_db` (included) down to `farthest_db`, infinite for the lowest
// attribute, which takes every level further down.
struct LevelBand {
  long double nearest_db;
  long double farthest_db;
};

// The band of each level attribute, first_level_attribute first, on a
// level scale. A patch's attribute comes from its radius against the
// largest radius, q, as the tenth of q^4 it lies in: the bands are the
// levels that the scale draws at those radii.
std::array<LevelBand, level_attributes> level_bands(const LevelScale& scale);

}  // namespace kalmur
