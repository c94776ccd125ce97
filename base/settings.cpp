// The settings, computed once at the start of a run.
#include "base/settings.h"

#include <bit>
#include <cstdint>

#include "base/numbers.h"

namespace kalmur {

namespace {

bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

}  // namespace

// Worked out from the single-precision pi at higher precision, then stored.
// The default view's 16.875 and 39.375 degrees are 3 and 7 thirty-seconds
// of 180: the products and quotients come out exact, as 3 pi / 32 and
// -7 pi / 32 do.
Settings make_settings(const View& view, const LevelScale& scale) {
  Settings settings;
  settings.tilt_angle = to_single(-view.elevation_deg * settings.pi / 180.0L);
  settings.azimuth_offset = to_single(view.azimuth_deg * settings.pi / 180.0L);
  settings.scale = scale;
  return settings;
}

Settings make_fixed_settings() { return make_settings(View{}, LevelScale{}); }

bool same_view(const Settings& a, const Settings& b) {
  return same_bits(a.tilt_angle, b.tilt_angle) && same_bits(a.azimuth_offset, b.azimuth_offset);
}

}  // namespace kalmur
