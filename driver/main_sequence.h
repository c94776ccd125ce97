// The whole run, one straight pass from start to end.
#pragma once

#include "driver/run_state.h"

namespace kalmur {

// Runs every step in order and returns after the end step's key; the
// caller writes the stop report. Failures leave as exceptions.
void run_main_sequence(RunState& state);

// The steps before the reading: graphics mode, fixed settings, tables.
void set_up_run(RunState& state);

// The steps after the reading: the sort, the picture and the end step.
void draw_picture(RunState& state);

// The end step: the last background clearing and the wait for a key.
void end_step(RunState& state);

}  // namespace kalmur
