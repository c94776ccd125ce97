// The palette set-up: the level colours and the scratch colour.
#pragma once

#include "platform/raster/screen.h"

namespace kalmur {

constexpr int background_attribute = 0;
constexpr int outline_attribute = 1;
constexpr int scratch_attribute = 3;
constexpr int first_level_attribute = 6;
constexpr int last_level_attribute = 15;

void set_up_palette(Screen& screen);

}  // namespace kalmur
