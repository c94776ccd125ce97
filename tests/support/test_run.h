// What the tests share: a headless run of either program and the error a
// call ends with.
#pragma once

#include <optional>
#include <string>

#include "driver/main_sequence.h"
#include "render/patch_renderer.h"
#include "render/ring_mask.h"
#include "tests/support/headless_run.h"

namespace kalmur {

// The steps and phases up to the surface, on a headless run's data.
inline void read_text(RunState& state, std::string text) {
  read_pattern_file(state, {.pattern_bytes = std::move(text)});
}

inline void read_and_sort(RunState& state, std::string text) {
  read_text(state, std::move(text));
  sort_points(state);
}

inline PatchPainter painter_for(RunState& state, PatchWay way = PatchWay::SpansWhereTheyDo) {
  return PatchPainter(state.screen, state.settings, state.ints, state.rules.picture_row_offset, state.fill_runs, way);
}

inline void paint_surface_of(RunState& state) {
  PatchPainter painter = painter_for(state);
  state.background_colour = paint_surface(painter, state.screen, state.points, state.sorted_count,
                                          state.reading.largest_radius, state.settings, state.ints, state.progress);
}

inline void draw_rings_of(RunState& state) {
  draw_reference_rings(state.screen, compiled_ring_dots(), state.background_colour, state.progress);
}

namespace testing {

using TestRun = HeadlessRun;

// The error a call ends with, or nothing when it ends normally.
template <class Action>
std::optional<ErrorCode> error_of(Action&& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.code();
  }
  return std::nullopt;
}

}  // namespace testing
}  // namespace kalmur
