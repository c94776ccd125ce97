// Everything a run keeps from its start to its end. The main sequence owns
// it and hands each phase only the part that phase works on.
#pragma once

#include <cstdint>

#include "base/drawing_rules.h"
#include "base/numbers.h"
#include "base/point_table.h"
#include "base/settings.h"
#include "driver/run_progress.h"
#include "geometry/conversion.h"
#include "input/pattern_reader.h"
#include "platform/console/console.h"
#include "platform/files/png_workspace.h"
#include "platform/raster/screen.h"
#include "platform/system/profile.h"

namespace kalmur {

struct RunState {
  RunState(const Profile& profile, const DrawingRules& rules, Console& console)
      : profile(profile), rules(rules), ints(rules.overflow_rule), console(console), screen(console.screen()),
        progress(profile, console.text) {}

  const Profile& profile;
  DrawingRules rules;
  Int16Arith ints;
  Console& console;
  Screen& screen;
  RunProgress progress;

  Settings settings;
  PointTable points;
  ConversionMemory conversion;  // what the conversion has worked out this run
  FloodFillRuns fill_runs;      // the fills' waiting runs, their storage kept from fill to fill

  Reading reading;                     // what the reader found
  std::int16_t sorted_count = 0;       // positions of the draw order in order
  std::int16_t background_colour = 0;  // left by the surface, dotted over by the rings
  int cut_samples = -1;                // samples of a polar plot's cut; -1 without one

  // Where the run's saves encode the screen: kept for the next run of a
  // batch, gone with the run state.
  PngWorkspace png_workspace;

  const Place& place() const { return progress.place(); }

  // The point tables blank, as a new run state has them, their memory
  // given back until a run writes them again: once the drawing is over
  // nothing reads them, and encoding the picture needs memory of its own.
  void blank_points() {
    for (auto* table : {&points.x, &points.y, &points.z, &points.draw_order, &points.radius}) table->blank();
  }

  // Ready for another run, as a new run state is, on the tables it has
  // already allocated: the fuzzer runs thousands of inputs.
  void start_again() {
    settings = {};
    blank_points();
    conversion.forget();
    reading = {};
    sorted_count = 0;
    background_colour = 0;
    cut_samples = -1;
    progress.start_again();
  }
};

}  // namespace kalmur
