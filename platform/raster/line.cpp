// Lines. The stepping rule is fixed because the patch outlines rely on it:
// a line closes a region for the flood fill, the same line shifted by whole
// pixels sets the same pixels shifted, and a line drawn backwards sets the
// same pixels. Lines run up to 65535 pixels, so the part before the screen
// is skipped in one calculation rather than walked.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "platform/raster/line_walk.h"
#include "platform/raster/screen.h"

namespace kalmur {
namespace {

// A line seen along its longer (major) axis: every step moves one pixel
// along the major axis and, when the error term says so, one along the
// other (minor) axis.
struct LineWalk {
  std::int64_t start_x, start_y;
  int major_dx, major_dy;  // one major step
  int minor_dx, minor_dy;  // one minor step
  std::int64_t major, minor;  // extents, major >= minor
};

LineWalk walk_of(int x1, int y1, int x2, int y2) {
  // Always from the end with the smaller x, so that both directions agree.
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  std::int64_t dx = std::int64_t{x2} - x1, dy = std::int64_t{y2} - y1;
  int y_step = dy < 0 ? -1 : 1;
  std::int64_t dy_extent = std::abs(dy);
  if (dx >= dy_extent) return {x1, y1, 1, 0, 0, y_step, dx, dy_extent};
  return {x1, y1, 0, y_step, 1, 0, dy_extent, dx};
}

// The major steps whose pixels lie on the screen along the major axis.
struct StepRange {
  std::int64_t first, last;
};

StepRange visible_steps(const LineWalk& walk) {
  bool along_x = walk.major_dx != 0;
  std::int64_t start = along_x ? walk.start_x : walk.start_y;
  std::int64_t last_position = (along_x ? Screen::width : Screen::height) - 1;
  if ((along_x ? walk.major_dx : walk.major_dy) > 0) {
    return {std::max<std::int64_t>(0, -start), std::min(walk.major, last_position - start)};
  }
  return {std::max<std::int64_t>(0, start - last_position), std::min(walk.major, start)};
}

// Minor steps taken in the first k major steps. The error term before step
// k + 1 is 4 minor (k + 1) - major - 4 major j, and a minor step follows
// whenever it is 0 or more; that keeps j at this quotient.
std::int64_t minor_steps_after(const LineWalk& walk, std::int64_t k) {
  if (walk.major == 0 || k == 0) return 0;  // most lines start on the screen: no division
  return (4 * walk.minor * k + 3 * walk.major) / (4 * walk.major);
}

// Both ends on the screen: every pixel between is too, so the walk steps
// through the pixels by their index, without clipping or a test per pixel.
bool wholly_on_screen(int x1, int y1, int x2, int y2) { return Screen::on_screen(x1, y1) && Screen::on_screen(x2, y2); }

}  // namespace

void Screen::draw_unclipped_line(int x1, int y1, int x2, int y2, std::uint8_t attribute) {
  widen_written_rows(std::min(y1, y2), std::max(y1, y2));
  walk_line(pixel_at(x1, y1), width, x1, y1, x2, y2, [attribute](std::uint8_t* at) { *at = attribute; });
}

// Each line sets one pixel a step along its longer axis, ends included, so
// the path's length is known before the walk: written through a pointer,
// a pixel costs what a drawn one does.
bool Screen::trace_outline(std::span<const int> corners, PixelPath& path) {
  path.clear();
  if (corners.size() < 4 || corners.size() % 2 != 0) return false;
  for (std::size_t k = 0; k < corners.size(); k += 2) {
    if (!Screen::on_screen(corners[k], corners[k + 1])) return false;
  }
  std::size_t length = 0;
  for (std::size_t k = 2; k < corners.size(); k += 2) {
    length += static_cast<std::size_t>(std::max(std::abs(corners[k] - corners[k - 2]),
                                                std::abs(corners[k + 1] - corners[k - 1]))) + 1;
  }
  path.resize(length);
  std::int32_t* next = path.data();
  const int first_x = corners[0], first_y = corners[1];
  for (std::size_t k = 2; k < corners.size(); k += 2) {
    const int x1 = corners[k - 2], y1 = corners[k - 1];
    const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(y1 - first_y) * width + (x1 - first_x);
    walk_line(start, width, x1, y1, corners[k], corners[k + 1],
                   [&next](std::ptrdiff_t offset) { *next++ = static_cast<std::int32_t>(offset); });
  }
  return true;
}

void Screen::draw_path(int x, int y, const PixelPath& path, int colour) {
  ++changes_;
  const std::uint8_t attribute = attribute_of(colour);
  // The path's rows are not known here: every row counts as written.
  widen_written_rows(0, height - 1);
  std::uint8_t* const origin = pixel_at(x, y);
  // Four pixels a round: every pixel takes the same colour, so the order
  // does not matter, and the loop's own count and test go four times less.
  const std::int32_t* offset = path.data();
  const std::int32_t* const end = offset + path.size();
  for (; end - offset >= 4; offset += 4) {
    origin[offset[0]] = attribute;
    origin[offset[1]] = attribute;
    origin[offset[2]] = attribute;
    origin[offset[3]] = attribute;
  }
  for (; offset != end; ++offset) origin[*offset] = attribute;
}

void Screen::draw_line(int x1, int y1, int x2, int y2, std::uint8_t attribute) {
  ++changes_;
  if (wholly_on_screen(x1, y1, x2, y2)) {
    draw_unclipped_line(x1, y1, x2, y2, attribute);
    return;
  }
  LineWalk walk = walk_of(x1, y1, x2, y2);
  StepRange steps = visible_steps(walk);
  if (steps.first > steps.last) return;
  std::int64_t j = minor_steps_after(walk, steps.first);
  std::int64_t term = 4 * walk.minor - walk.major + 4 * walk.minor * steps.first - 4 * walk.major * j;
  for (std::int64_t k = steps.first; k <= steps.last; ++k) {
    plot(walk.start_x + k * walk.major_dx + j * walk.minor_dx, walk.start_y + k * walk.major_dy + j * walk.minor_dy,
         attribute);
    if (term >= 0) {
      ++j;
      term += 4 * (walk.minor - walk.major);
    } else {
      term += 4 * walk.minor;
    }
  }
}

void Screen::line(int x1, int y1, int x2, int y2, int colour) {
  draw_line(x1, y1, x2, y2, attribute_of(colour));
  last_x_ = x2;
  last_y_ = y2;
}

void Screen::line_to(int x2, int y2, int colour) { line(last_x_, last_y_, x2, y2, colour); }

}  // namespace kalmur
