// A whole run of either program on the bytes of a pattern file, without
// the prompt, the keyboard or a PNG: the main sequence from the bytes on,
// then the report that ends the run. The whole-run fuzzer runs it on
// arbitrary bytes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "driver/main_sequence.h"
#include "tests/support/headless_run.h"

namespace kalmur::fuzzing {

// How a run ended, and whether the draw order it left was sound.
struct RunEnd {
  std::optional<ErrorCode> error;  // nothing: the stop report
  int exit_status = 0;
  bool draw_order_sound = true;
};

// Positions 1 to the sorted count hold every point number once (1 and 2
// when fewer than two points were read), in non-decreasing depth.
inline bool draw_order_sound(const RunState& state) {
  const PointTable& points = state.points;
  const int point_count = state.reading.point_count;
  const int expected_count = point_count < 2 ? 2 : point_count;
  if (state.sorted_count != expected_count) return false;
  std::vector<bool> seen(static_cast<std::size_t>(expected_count) + 1, false);
  for (int position = 1; position <= expected_count; ++position) {
    const int point = points.draw_order[position];
    if (point < 1 || point > expected_count || seen[static_cast<std::size_t>(point)]) return false;
    seen[static_cast<std::size_t>(point)] = true;
    if (position > 1 && points.x[points.draw_order[position - 1]] > points.x[point]) return false;
  }
  return true;
}

// Each program's headless run is made once, at its first run, and started
// again for every run after: allocating its screen and tables cost more
// than many a short run. Its display has no frame due, as a headless
// program's seldom has: the counts show where their phase ends, and
// showing each count as it came took a tenth of the fuzzer's time.
inline HeadlessRun& headless_run_of(const Program& program) {
  if (&program == &kalmur1_program()) {
    static HeadlessRun kalmur1_run(kalmur1_program(), {}, std::nullopt, Frames::Never);
    return kalmur1_run;
  }
  static HeadlessRun kalmur_run(kalmur_program(), {}, std::nullopt, Frames::Never);
  if (&kalmur_run.state.profile != &program.profile) std::abort();  // a program neither run was made for
  return kalmur_run;
}

// The break-checking command is left out: it would take Ctrl-C away from
// the fuzzer. Only a Failure ends a run early; anything else thrown passes
// on, as a fault of the program.
inline RunEnd run_on_bytes(const Program& program, std::string bytes) {
  HeadlessRun& run = headless_run_of(program);
  run.start_again();
  RunEnd end;
  try {
    run_main_sequence(run.state, {.pattern_bytes = std::move(bytes), .break_checking_command = false});
  } catch (const Failure& failure) {
    end.error = failure.code();
  }
  // The drawing leaves the draw order as the sort left it.
  const bool sorted = run.state.place().phase > static_cast<std::uint16_t>(Phase::Sorting);
  end.draw_order_sound = !sorted || draw_order_sound(run.state);
  end.exit_status = end.error ? run.console.report.end_run(*end.error, false, run.state.place())
                              : run.console.report.end_run(ErrorCode::Break, true, run.state.place());
  return end;
}

}  // namespace kalmur::fuzzing
