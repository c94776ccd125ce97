// The draw loop, the nine painting steps of a patch, the spans that stand
// for them wherever they give the same pixels, and the background clearing.
#include "render/patch_renderer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/system/failure.h"
#include "render/palette.h"

namespace kalmur {

namespace {

// Storage for one screen image: 71 x 71 elements of 4 bytes.
constexpr std::size_t image_buffer_bytes = 71 * 71 * 4;

// Whether columns `first_column` to `last_column` of rows `top` to
// `bottom` hold only blank pixels; true when top > bottom.
bool blank_rows(const Screen& screen, int first_column, int last_column, int top, int bottom) {
  const auto columns = static_cast<std::size_t>(last_column - first_column + 1);
  std::uint64_t any = 0;
  for (int y = top; y <= bottom; ++y) {
    const std::uint8_t* const pixels = screen.row(y) + first_column;
    std::size_t at = 0;
    for (; at + 8 <= columns; at += 8) {
      std::uint64_t word;
      std::memcpy(&word, pixels + at, 8);
      any |= word;
    }
    for (; at < columns; ++at) any |= pixels[at];
  }
  return any == 0;
}

}  // namespace

std::int16_t clear_background(Screen& screen, FloodFillRuns& fill_runs) {
  const std::int16_t background_colour = background_attribute;
  screen.flood_fill(1, 1, background_colour, outline_attribute, fill_runs);
  return background_colour;
}

PatchPainter::PatchPainter(Screen& screen, const Settings& settings, const Int16Arith& ints,
                           int picture_row_offset, FloodFillRuns& fill_runs, PatchWay way)
    : screen_(screen),
      settings_(settings),
      ints_(ints),
      picture_row_offset_(picture_row_offset),
      fill_runs_(fill_runs),
      way_(way) {}

// The spans stand for the nine steps in a blank scratch corner, clear of
// the put rectangle, where the nine steps neither fail nor leave the
// picture's pixels in the corner for the clearing to take.
bool PatchPainter::paint_by_spans(const PatchLayout& layout, std::int16_t closing_radius,
                                  std::int16_t largest_radius) {
  if (way_ != PatchWay::SpansWhereTheyDo) return false;
  if (!image_within_box_will_do(layout) || !put_clear_of_scratch_box(layout) ||
      !picture_outline_is_scratch_outline_put(layout) || !spans_.work_out(layout) ||
      !scratch_corner_blank(layout)) {
    return false;
  }
  std::int16_t colour = 0;
  try {
    colour = colour_of(closing_radius, largest_radius);
  } catch (const Failure&) {
    return false;  // the nine steps fail where they meet it, after drawing in the corner
  }
  const std::uint8_t attribute = Screen::attribute_of(colour);
  // A fill in either colour would stop at once or at the box's pixels.
  if (attribute == background_attribute || attribute == scratch_attribute) return false;
  spans_.lay_onto(screen_, layout, attribute);
  keep_blank_corner_after_put(layout);
  return true;
}

// The corner known blank grows to hold every box met, so each pixel of it
// is looked at once, not once a patch: only what lies outside the corner
// known blank is looked at. The knowledge holds while nothing but the
// spans has drawn since.
bool PatchPainter::scratch_corner_blank(const PatchLayout& layout) {
  const int top = layout.scratch_box_top_left.row, right = layout.scratch_box_bottom_right.column;
  if (screen_.changes() != blank_corner_.at_changes) blank_corner_ = {-1, Screen::height, screen_.changes()};
  const int known_right = blank_corner_.right, known_top = blank_corner_.top;
  if (right <= known_right && top >= known_top) return true;
  const int new_top = std::min(top, known_top);
  const Screen& screen = screen_;
  if (right > known_right && !blank_rows(screen, known_right + 1, right, new_top, Screen::height - 1)) return false;
  if (known_right >= 0 && !blank_rows(screen, 0, known_right, new_top, known_top - 1)) return false;
  blank_corner_.right = std::max(right, known_right);
  blank_corner_.top = new_top;
  return true;
}

// The put may land in the corner known blank, clear as it is of the box.
void PatchPainter::keep_blank_corner_after_put(const PatchLayout& layout) {
  const int put_bottom = layout.put_at.row + layout.image_bottom_right.row - layout.image_top_left.row;
  if (layout.put_at.column <= blank_corner_.right && put_bottom >= blank_corner_.top) {
    blank_corner_.right = layout.scratch_box_bottom_right.column;
    blank_corner_.top = layout.scratch_box_top_left.row;
  }
  blank_corner_.at_changes = screen_.changes();
}

bool PatchPainter::put_clear_of_scratch_box(const PatchLayout& layout) {
  const int put_bottom = layout.put_at.row + layout.image_bottom_right.row - layout.image_top_left.row;
  return layout.put_at.column > layout.scratch_box_bottom_right.column || put_bottom < layout.scratch_box_top_left.row;
}

bool PatchPainter::picture_outline_is_scratch_outline_put(const PatchLayout& layout) {
  if (layout.sums_exact) return true;
  const int shift_column = layout.put_at.column - layout.image_top_left.column;
  const int shift_row = layout.put_at.row - layout.image_top_left.row;
  for (std::size_t k = 0; k < layout.scratch_outline.size(); ++k) {
    if (layout.picture_outline[k].column != layout.scratch_outline[k].column + shift_column ||
        layout.picture_outline[k].row != layout.scratch_outline[k].row + shift_row) {
      return false;
    }
  }
  return true;
}

void PatchPainter::draw_outline(const std::array<Pixel, 5>& outline, int colour) {
  screen_.line(outline[0].column, outline[0].row, outline[1].column, outline[1].row, colour);
  for (std::size_t k = 2; k < outline.size(); ++k) screen_.line_to(outline[k].column, outline[k].row, colour);
}

// The picture outline is the scratch outline shifted by whole pixels.
// Where both lie whole on the screen, their pixels are worked out once, as
// a path set at both places: the trace looks at the scratch corners, the
// picture's are looked at here.
bool PatchPainter::trace_shared_outline(const PatchLayout& layout) {
  const std::array<Pixel, 5>& scratch = layout.scratch_outline;
  const std::array<Pixel, 5>& picture = layout.picture_outline;
  std::array<int, 2 * 5> corners{};
  for (std::size_t k = 0; k < scratch.size(); ++k) {
    const Pixel& on_picture = picture[k];
    if (!Screen::on_screen(on_picture.column, on_picture.row)) return false;
    if (on_picture.column - picture[0].column != scratch[k].column - scratch[0].column ||
        on_picture.row - picture[0].row != scratch[k].row - scratch[0].row) {
      return false;
    }
    corners[2 * k] = scratch[k].column;
    corners[2 * k + 1] = scratch[k].row;
  }
  return Screen::trace_outline(corners, outline_path_);
}

void PatchPainter::draw_scratch_box(const PatchLayout& layout, int colour) {
  screen_.box(layout.scratch_box_top_left.column, layout.scratch_box_top_left.row,
              layout.scratch_box_bottom_right.column, layout.scratch_box_bottom_right.row, colour);
}

// The fills run only in the scratch corner, inside a box of the scratch
// colour: a fill among the patches of the picture could leak through any
// gap and flood it.
void PatchPainter::fill_in_scratch_corner(const PatchLayout& layout, std::int16_t colour) {
  screen_.flood_fill(layout.interior_seed.column, layout.interior_seed.row, colour, scratch_attribute, fill_runs_);
  screen_.flood_fill(layout.exterior_seed.column, layout.exterior_seed.row, background_attribute,
                     scratch_attribute, fill_runs_);
}

// The blank surroundings of the image leave the picture as it is under
// the OR; the level colours OR'd onto anything stay level colours.
// The image get into the patch buffer and the put from it, as one step.
void PatchPainter::lay_onto_picture(const PatchLayout& layout) {
  screen_.get_and_put_image_or(layout.image_top_left.column, layout.image_top_left.row,
                               layout.image_bottom_right.column, layout.image_bottom_right.row, image_buffer_bytes,
                               layout.put_at.column, layout.put_at.row);
}

// The image holds the scratch box's left side and its bottom row, which
// the box in the background colour would blank before the get, and a
// blank pixel ORed changes nothing: the image within them lays the same
// pixels. The rest of that box lies outside the image and goes with the
// clearing of the corner, as do the box's own pixels. Only where the get
// and the put will succeed: where they fail, the corner is left as the
// blanking box left it.
bool PatchPainter::image_within_box_will_do(const PatchLayout& layout) {
  const Pixel top_left = layout.image_top_left, bottom_right = layout.image_bottom_right;
  const int image_width = bottom_right.column - top_left.column + 1;
  const int image_height = bottom_right.row - top_left.row + 1;
  const bool box_sides_in_image = layout.scratch_box_top_left.column == 0 && top_left.column == 0 &&
                                  layout.scratch_box_bottom_right.row == Screen::height - 1 &&
                                  bottom_right.row == Screen::height - 1;
  return box_sides_in_image && top_left.row >= 0 && top_left.row < bottom_right.row &&
         bottom_right.column > 0 && bottom_right.column < Screen::width && layout.put_at.column >= 0 &&
         layout.put_at.row >= 0 && layout.put_at.column + image_width <= Screen::width &&
         layout.put_at.row + image_height <= Screen::height &&
         Screen::image_size(image_width, image_height) <= static_cast<std::int64_t>(image_buffer_bytes);
}

void PatchPainter::lay_within_box_onto_picture(const PatchLayout& layout) {
  screen_.get_and_put_image_or(layout.image_top_left.column + 1, layout.image_top_left.row,
                               layout.image_bottom_right.column, layout.image_bottom_right.row - 1,
                               image_buffer_bytes, layout.put_at.column + 1, layout.put_at.row);
}

void PatchPainter::clear_scratch_corner(const PatchLayout& layout) {
  screen_.filled_box(layout.scratch_box_top_left.column, layout.scratch_box_top_left.row,
                     layout.scratch_box_bottom_right.column, layout.scratch_box_bottom_right.row,
                     background_attribute);
}

// Level colours are 6 and up: 0 marks a radius not met yet. A radius whose
// colour fails is never kept, so it fails again where it is met again.
std::int16_t PatchPainter::colour_of(std::int16_t radius, std::int16_t largest_radius) {
  if (largest_radius != colours_largest_radius_) {
    colours_.assign(largest_radius > 0 ? static_cast<std::size_t>(largest_radius) + 1 : 0, 0);
    colours_largest_radius_ = largest_radius;
  }
  if (radius < 0 || static_cast<std::size_t>(radius) >= colours_.size()) return level_colour(radius, largest_radius);
  std::int16_t& colour = colours_[static_cast<std::size_t>(radius)];
  if (colour == 0) colour = level_colour(radius, largest_radius);
  return colour;
}

void PatchPainter::paint(const PatchPositions& corners, std::int16_t closing_radius, std::int16_t largest_radius) {
  const PatchLayout layout = lay_out_patch(corners, picture_row_offset_, ints_);
  if (paint_by_spans(layout, closing_radius, largest_radius)) return;
  const bool outline_traced = trace_shared_outline(layout);
  if (outline_traced) {
    screen_.draw_path(layout.scratch_outline[0].column, layout.scratch_outline[0].row, outline_path_,
                      scratch_attribute);
  } else {
    draw_outline(layout.scratch_outline, scratch_attribute);
  }
  draw_scratch_box(layout, scratch_attribute);
  const std::int16_t colour = colour_of(closing_radius, largest_radius);
  fill_in_scratch_corner(layout, colour);
  if (image_within_box_will_do(layout)) {
    lay_within_box_onto_picture(layout);
  } else {
    draw_scratch_box(layout, background_attribute);
    lay_onto_picture(layout);
  }
  // The outline again, now in the picture: it covers exactly the scratch
  // outline that the put laid there, turning it into the outline colour.
  if (outline_traced) {
    screen_.draw_path(layout.picture_outline[0].column, layout.picture_outline[0].row, outline_path_,
                      outline_attribute);
  } else {
    draw_outline(layout.picture_outline, outline_attribute);
  }
  clear_scratch_corner(layout);
}

// Worked out when a patch first needs it, as if it were worked out for
// every patch: a point whose position overflows still fails at the first
// patch it is a corner of.
CornerPosition PatchPainter::position_of_point(const PointTable& points, std::int16_t point) {
  const auto index = static_cast<std::size_t>(point);
  if (point < 0 || index >= positions_.size()) {
    return corner_position(settings_, ints_, points.y[point], points.z[point]);
  }
  KnownPosition& entry = positions_[index];
  if (!entry.known) entry = {corner_position(settings_, ints_, points.y[point], points.z[point]), true};
  return entry.position;
}

void PatchPainter::paint_closed_by(const PointTable& points, std::int16_t closing_point,
                                   std::int16_t largest_radius) {
  const PatchCorners corners = corners_of(closing_point, settings_.samples_per_row, ints_);
  // The closing point has the largest number of the four corners.
  if (closing_point >= 0 && static_cast<std::size_t>(closing_point) >= positions_.size()) {
    positions_.resize(static_cast<std::size_t>(closing_point) + 1);
  }
  const PatchPositions positions{position_of_point(points, corners.a), position_of_point(points, corners.b),
                                 position_of_point(points, corners.c), position_of_point(points, corners.d)};
  paint(positions, points.radius[closing_point], largest_radius);
}

// A patch has four corners, so the loop starts at position 4: the three
// farthest points of the draw order are never taken to close a patch,
// whatever points they hold.
std::int16_t paint_surface(PatchPainter& painter, Screen& screen, const PointTable& points,
                           std::int16_t sorted_count, std::int16_t largest_radius, const Settings& settings,
                           const Int16Arith& ints, Progress& progress) {
  const float limit = to_single(sorted_count);
  float draw_position = 4.0f;
  while (draw_position <= limit) {
    progress.unit(static_cast<std::int64_t>(draw_position));
    // A whole number from 4 to the sorted count, so the rounding of a real
    // index would give it back as it is and never fail.
    const std::int16_t closing_point = points.draw_order[static_cast<std::int16_t>(draw_position)];
    if (closes_patch(closing_point, settings.samples_per_row, ints)) {
      painter.paint_closed_by(points, closing_point, largest_radius);
      progress.frame();
    }
    draw_position = to_single(draw_position + 1.0L);
  }
  return clear_background(screen, painter.fill_runs());
}

}  // namespace kalmur
