// A patch worked out row by row from its outline: what its outline, the
// scratch box and the two fills would leave in a blank scratch corner,
// laid onto the picture without drawing, filling or clearing there. Only
// for narrow patches of simple rows, the patches of a surface; the painter
// takes its nine steps for the rest.
#pragma once

#include <array>
#include <cstdint>

#include "platform/raster/screen.h"
#include "render/patch_geometry.h"

namespace kalmur {

class PatchSpans {
 public:
  // The widest box worked out here: its columns are the bits of a word.
  static constexpr int last_box_column = 63;

  // Works out the outline's pixels and the pixels the interior fill would
  // leave painted, supposing the scratch corner blank and the level colour
  // neither the background's nor the scratch colour. False where the patch
  // is not of the kind worked out here: a box wider than a word or
  // reaching off the screen, or a row the fill reaches with more than one
  // stretch between its outline pixels.
  bool work_out(const PatchLayout& layout);

  // Lays the worked-out patch onto the picture at the layout's put
  // position: the level attribute ORed into what the fill would leave
  // painted, the outline attribute on the outline. The rows below the
  // outline lie on the screen (the put rectangle does).
  void lay_onto(Screen& screen, const PatchLayout& layout, std::uint8_t level_attribute) const;

 private:
  // Finds the outline's rows on the way.
  bool shape_fits(const PatchLayout& layout);
  // The outline's pixels, over the rows that shape_fits found.
  void trace(const std::array<Pixel, 5>& outline);
  // The edge from `from`, the end with the smaller column, to dx, dy
  // further, looked up whole.
  template <int row_bits>
  void lay_short_line(Pixel from, int dx, int dy);
  // False where a row it reaches has more than one stretch between its
  // outline pixels.
  bool follow_fill(Pixel seed);

  using Rows = std::array<std::uint64_t, Screen::height>;
  // By scratch row, bit c for scratch column c.
  Rows outline_{};
  int first_row_ = 0, last_row_ = -1;        // the outline's rows
  int first_filled_ = 0, last_filled_ = -1;  // the rows the fill paints; none when first > last
};

}  // namespace kalmur
