// The main sequence: every phase once, in order.
#include "driver/main_sequence.h"

#include "input/pattern_reader.h"
#include "order/depth_sort.h"
#include "platform/command.h"
#include "render/palette.h"
#include "render/patch_renderer.h"
#include "render/reference_rings.h"

namespace kalmur {

void run_main_sequence(RunState& state) {
  state.enter(Phase::BreakChecking);
  state.step();
  run_command("BREAK ON");
  set_up_run(state);
  state.enter(Phase::Reading);
  read_pattern_file(state);
  draw_picture(state);
}

void set_up_run(RunState& state) {
  state.enter(Phase::GraphicsMode);
  state.step();
  state.screen.set_graphics_mode();
  state.console.clear_screen();

  state.enter(Phase::Settings);
  state.step();
  state.settings = make_fixed_settings();

  // The tables came with the run state, zero-filled; the sentinel marks
  // every draw-order slot of a point read until the sort fills it.
  state.enter(Phase::Tables);
  state.step();
  state.points.x[point_capacity] = sentinel_depth;
}

void draw_picture(RunState& state) {
  state.enter(Phase::Sorting);
  sort_by_depth(state);

  state.enter(Phase::ScreenClear);
  state.step();
  state.console.clear_screen();

  state.enter(Phase::Palette);
  set_up_palette(state);

  state.enter(Phase::Patches);
  paint_surface(state);

  state.enter(Phase::Rings);
  draw_reference_rings(state);

  state.enter(Phase::EndStep);
  end_step(state);
}

void end_step(RunState& state) {
  state.step();
  state.screen.flood_fill(1, 1, background_attribute, outline_attribute);
  state.step();
  state.console.locate(23, 1);
  state.console.present();
  state.step();
  state.console.poll_key();  // a key typed earlier is dropped
  state.step();
  state.console.wait_key();
}

}  // namespace kalmur
