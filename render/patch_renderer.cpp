// The draw loop, the nine painting steps of a patch and the background
// clearing.
#include "render/patch_renderer.h"

#include <span>

#include "render/palette.h"

namespace kalmur {

namespace {

void draw_outline(RunState& state, const std::array<Pixel, 5>& outline, int colour) {
  state.step();
  state.screen.line(outline[0].column, outline[0].row, outline[1].column, outline[1].row, colour);
  for (std::size_t k = 2; k < outline.size(); ++k) {
    state.step();
    state.screen.line_to(outline[k].column, outline[k].row, colour);
  }
}

void draw_scratch_box(RunState& state, const PatchLayout& layout, int colour) {
  state.step();
  state.screen.box(layout.scratch_box_top_left.column, layout.scratch_box_top_left.row,
                   layout.scratch_box_bottom_right.column, layout.scratch_box_bottom_right.row, colour);
}

// The fills run only in the scratch corner, inside a box of the scratch
// colour: a fill among the patches of the picture could leak through any
// gap and flood it.
void fill_in_scratch_corner(RunState& state, const PatchLayout& layout, std::int16_t colour) {
  state.step();
  state.screen.flood_fill(layout.interior_seed.column, layout.interior_seed.row, colour, scratch_attribute);
  state.step();
  state.screen.flood_fill(layout.exterior_seed.column, layout.exterior_seed.row, background_attribute,
                          scratch_attribute);
  draw_scratch_box(state, layout, background_attribute);
}

// The blank surroundings of the image leave the picture as it is under
// the OR; the level colours OR'd onto anything stay level colours.
void lay_onto_picture(RunState& state, const PatchLayout& layout) {
  std::span<std::uint8_t> buffer(state.patch_buffer);
  state.step();
  state.screen.get_image(layout.image_top_left.column, layout.image_top_left.row,
                         layout.image_bottom_right.column, layout.image_bottom_right.row, buffer);
  state.step();
  state.screen.put_image_or(layout.put_at.column, layout.put_at.row, buffer);
}

void clear_scratch_corner(RunState& state, const PatchLayout& layout) {
  state.step();
  state.screen.filled_box(layout.scratch_box_top_left.column, layout.scratch_box_top_left.row,
                          layout.scratch_box_bottom_right.column, layout.scratch_box_bottom_right.row,
                          background_attribute);
}

PatchPositions positions_of(RunState& state, const PatchCorners& corners) {
  PatchPositions positions{};
  const std::array<std::int16_t, 4> numbers{corners.a, corners.b, corners.c, corners.d};
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    state.step();
    positions[k] = corner_position(state.settings, state.ints, state.points.y[numbers[k]],
                                   state.points.z[numbers[k]]);
  }
  return positions;
}

void clear_background(RunState& state) {
  state.step();
  state.background_colour = background_attribute;
  state.step();
  state.screen.flood_fill(1, 1, state.background_colour, outline_attribute);
}

}  // namespace

void paint_patch(RunState& state, const PatchPositions& corners, std::int16_t closing_radius) {
  state.step();
  const PatchLayout layout = lay_out_patch(corners, state.profile.picture_row_offset, state.ints);
  draw_outline(state, layout.scratch_outline, scratch_attribute);
  draw_scratch_box(state, layout, scratch_attribute);
  state.step();
  const std::int16_t colour = level_colour(closing_radius, state.largest_radius);
  fill_in_scratch_corner(state, layout, colour);
  lay_onto_picture(state, layout);
  // The outline again, now in the picture: it covers exactly the scratch
  // outline that the put laid there, turning it into the outline colour.
  draw_outline(state, layout.picture_outline, outline_attribute);
  clear_scratch_corner(state, layout);
  state.console.present();
}

void paint_patch_of(RunState& state, std::int16_t closing_point) {
  const PatchCorners corners = corners_of(closing_point, state.settings.samples_per_row, state.ints);
  const PatchPositions positions = positions_of(state, corners);
  paint_patch(state, positions, state.points.radius[closing_point]);
}

// A patch has four corners, so the loop starts at position 4: the three
// farthest points of the draw order are never taken to close a patch,
// whatever points they hold.
void paint_surface(RunState& state) {
  state.step();
  const float limit = to_single(state.sorted_count);
  float draw_position = 4.0f;
  while (draw_position <= limit) {
    state.step();
    state.at(static_cast<std::int64_t>(draw_position));
    const std::int16_t closing_point = state.points.draw_order.at_real(draw_position);
    state.step();
    if (closes_patch(closing_point, state.settings.samples_per_row, state.ints)) {
      paint_patch_of(state, closing_point);
    }
    draw_position = to_single(draw_position + 1.0L);
  }
  clear_background(state);
}

}  // namespace kalmur
