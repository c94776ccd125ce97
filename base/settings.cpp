// The fixed settings, computed once at the start of a run.
#include "base/settings.h"

#include "base/numbers.h"

namespace kalmur {

Settings make_fixed_settings() {
  Settings settings;
  // Worked out from the single-precision pi at higher precision, then stored.
  settings.tilt_angle = to_single(-7.0L * settings.pi / 32.0L);
  settings.azimuth_offset = to_single(3.0L * settings.pi / 32.0L);
  return settings;
}

}  // namespace kalmur
