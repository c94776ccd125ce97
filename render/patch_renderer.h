// The patch renderer: paints the surface patch by patch, farthest first,
// through the scratch corner, then clears the background.
#pragma once

#include <cstdint>
#include <vector>

#include "base/point_table.h"
#include "base/progress.h"
#include "base/settings.h"
#include "base/numbers.h"
#include "platform/raster/screen.h"
#include "render/patch_geometry.h"
#include "render/patch_spans.h"

namespace kalmur {

// How a patch is painted: from its spans wherever they give the pixels of
// the nine steps, or by the nine steps always (for comparing the two).
enum class PatchWay { SpansWhereTheyDo, NineSteps };

// Paints patches onto a screen. `picture_row_offset` is the rows between a
// projected point and its picture position. A painter paints the patches
// of one point table: it keeps the screen position of every point it has
// met, since each point is a corner of up to four patches, and the level
// colour of every radius.
class PatchPainter {
 public:
  PatchPainter(Screen& screen, const Settings& settings, const Int16Arith& ints, int picture_row_offset,
               FloodFillRuns& fill_runs, PatchWay way = PatchWay::SpansWhereTheyDo);

  // One patch with the given corners: filled in the scratch corner, laid
  // onto the picture and outlined there. Its level colour comes from the
  // closing point's radius against the largest radius.
  void paint(const PatchPositions& corners, std::int16_t closing_radius, std::int16_t largest_radius);

  // The runs its fills keep waiting, kept for the background clearing too.
  FloodFillRuns& fill_runs() { return fill_runs_; }

  // The patch that point `closing_point` closes (it must close one).
  void paint_closed_by(const PointTable& points, std::int16_t closing_point, std::int16_t largest_radius);

 private:
  bool paint_by_spans(const PatchLayout& layout, std::int16_t closing_radius, std::int16_t largest_radius);
  bool scratch_corner_blank(const PatchLayout& layout);
  void keep_blank_corner_after_put(const PatchLayout& layout);
  static bool put_clear_of_scratch_box(const PatchLayout& layout);
  static bool picture_outline_is_scratch_outline_put(const PatchLayout& layout);
  void draw_outline(const std::array<Pixel, 5>& outline, int colour);
  bool trace_shared_outline(const PatchLayout& layout);
  void draw_scratch_box(const PatchLayout& layout, int colour);
  void fill_in_scratch_corner(const PatchLayout& layout, std::int16_t colour);
  void lay_onto_picture(const PatchLayout& layout);
  static bool image_within_box_will_do(const PatchLayout& layout);
  void lay_within_box_onto_picture(const PatchLayout& layout);
  void clear_scratch_corner(const PatchLayout& layout);
  CornerPosition position_of_point(const PointTable& points, std::int16_t point);
  std::int16_t colour_of(std::int16_t radius, std::int16_t largest_radius);

  struct KnownPosition {
    CornerPosition position;
    bool known;
  };

  Screen& screen_;
  const Settings& settings_;
  const Int16Arith& ints_;
  int picture_row_offset_;
  FloodFillRuns& fill_runs_;
  PatchWay way_;
  std::vector<KnownPosition> positions_;  // by point number
  // Level colours by radius, 0 where not known yet, for one largest radius.
  std::vector<std::int16_t> colours_;
  int colours_largest_radius_ = -1;
  // The pixels of the patch's outline, kept from patch to patch for its storage.
  Screen::PixelPath outline_path_;
  PatchSpans spans_;
  // Columns 0 to `right` of rows `top` to the last hold only blank pixels,
  // as long as the screen's count of changes is `at_changes`.
  struct BlankCorner {
    int right = -1, top = Screen::height;
    std::uint64_t at_changes = 0;
  };
  BlankCorner blank_corner_;
};

// The background clearing: the background colour flooded from the screen's
// corner up to the outline colour, taking whatever a fill left outside the
// picture's outlines. Returns the background colour.
std::int16_t clear_background(Screen& screen, FloodFillRuns& fill_runs);

// Every patch in draw order from position 4 to the sorted count, each
// position a unit of work, then the background clearing. Returns the
// background colour, the colour the rings are dotted onto.
std::int16_t paint_surface(PatchPainter& painter, Screen& screen, const PointTable& points,
                           std::int16_t sorted_count, std::int16_t largest_radius, const Settings& settings,
                           const Int16Arith& ints, Progress& progress);

}  // namespace kalmur
