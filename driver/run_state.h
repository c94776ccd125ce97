// Everything a run keeps from its start to its end, owned by the main
// sequence and handed to each phase.
#pragma once

#include <array>
#include <cstdint>

#include "driver/settings.h"
#include "geometry/point_table.h"
#include "platform/break_request.h"
#include "platform/console.h"
#include "platform/numbers.h"
#include "platform/profile.h"

namespace kalmur {

// Storage for one screen image: 71 x 71 elements of 4 bytes.
constexpr std::size_t patch_buffer_bytes = 71 * 71 * 4;
using PatchBuffer = std::array<std::uint8_t, patch_buffer_bytes>;

// The ring tables, indexed 0 to 1440.
constexpr int ring_points = 1440;
struct RingTables {
  Table<float> x{ring_points};
  Table<float> y{ring_points};
  Table<std::int32_t> z{ring_points};
};

// The steps of the main sequence, as the reports' place shows them.
enum class Phase : std::uint16_t {
  BreakChecking = 1, GraphicsMode, Settings, Tables, Reading, Sorting,
  ScreenClear, Palette, Patches, Rings, EndStep,
};

struct RunState {
  RunState(const Profile& profile, Console& console)
      : profile(profile), ints(profile.overflow_rule), console(console), screen(console.screen()) {}

  const Profile& profile;
  Int16Arith ints;
  Console& console;
  Screen& screen;

  Settings settings;
  PointTable points;
  PatchBuffer patch_buffer{};
  RingTables rings;

  std::int16_t next_point_number = 0;  // the reader's: point count + 1, 0 without a header
  std::int16_t largest_radius = 0;     // of all points read
  std::int16_t sorted_count = 0;       // positions of the draw order in order
  std::int16_t background_colour = 0;  // set by the patch renderer, read by the rings

  Place place;  // where the run is, for the reports

  void enter(Phase phase) { place = {static_cast<std::uint16_t>(phase), 0}; }
  void at(std::int64_t count) { place.count = static_cast<std::uint16_t>(count); }

  // Before a step of the program's own code: kalmur looks for the break
  // request here; kalmur1 does not.
  void step() const {
    if (profile.polls_break_between_steps && break_requested()) fail(ErrorCode::Break);
  }
};

}  // namespace kalmur
