// The spans of a patch. Why they give the pixels of the nine steps: in a
// blank scratch corner the box closes the region the fills work in, and
// its column 1, its column box - 1 and the row above the outline hold no
// outline pixel, so every pixel left or right of a row's outline pixels
// belongs to one exterior, the exterior seed's. The interior fill paints
// the seed's region. Where that region is the exterior, or reaches it, the
// exterior fill paints all of it blank again; otherwise the exterior fill
// meets only blank pixels, which end it. Either way the corner holds the
// outline and at most one region inside it, which the image laid with OR
// and the outline drawn over it carry to the picture. A region inside the
// outline passes from row to row only where the stretches between the
// outline's pixels overlap; while each row it reaches has one such
// stretch, the region is the stretches of the rows up and down from the
// seed's for as long as they overlap.
#include "render/patch_spans.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <utility>

#include "platform/raster/line_walk.h"
#include "render/palette.h"

namespace kalmur {
namespace {

constexpr int last_outline_row = Screen::height - 2;  // the box's bottom side lies under it

std::uint64_t columns_from_to(int first, int last) {
  return (std::uint64_t{2} << last) - (std::uint64_t{1} << first);
}

// A row's columns from its first outline pixel to its last; none for a row
// without one.
std::uint64_t inside(std::uint64_t outline) {
  if (outline == 0) return 0;
  return columns_from_to(std::countr_zero(outline), 63 - std::countl_zero(outline));
}

// The columns of a row's inside off its outline.
std::uint64_t between(std::uint64_t outline) { return inside(outline) & ~outline; }

// Whether the set columns lie next to each other: adding the lowest one
// carries through them all and leaves none of them set.
bool one_stretch(std::uint64_t columns) {
  return (columns & (columns + (columns & (~columns + 1)))) == 0;
}


}  // namespace

bool PatchSpans::shape_fits(const PatchLayout& layout) {
  const int top = layout.scratch_box_top_left.row, right = layout.scratch_box_bottom_right.column;
  if (layout.scratch_box_top_left.column != 0 || layout.scratch_box_bottom_right.row != Screen::height - 1) {
    return false;
  }
  if (top < 0 || right > last_box_column) return false;
  const auto& outline = layout.scratch_outline;
  int first_column = outline[0].column, last_column = outline[0].column;
  for (const Pixel& corner : outline) {
    first_column = std::min<int>(first_column, corner.column);
    last_column = std::max<int>(last_column, corner.column);
  }
  first_row_ = std::min({outline[0].row, outline[1].row, outline[2].row, outline[3].row, outline[4].row});
  last_row_ = std::max({outline[0].row, outline[1].row, outline[2].row, outline[3].row, outline[4].row});
  if (first_column < 2 || last_column > right - 2 || first_row_ < top + 2 || last_row_ > last_outline_row) {
    return false;
  }
  const Pixel inner = layout.interior_seed, outer = layout.exterior_seed;
  if (inner.column < 1 || inner.column > right - 1 || inner.row < top + 1 || inner.row > last_outline_row) {
    return false;
  }
  return outer.row == top + 1 && outer.column >= 1 && outer.column <= right - 1;
}

template <int row_bits>
void PatchSpans::lay_short_line(Pixel from, int dx, int dy) {
  const int row_step = dy < 0 ? -1 : 1;
  int y = from.row;
  for (std::uint64_t rows = short_line_rows<row_bits>(dx, dy); rows != 0; rows >>= row_bits, y += row_step) {
    outline_[static_cast<std::size_t>(y)] |= (rows & ShortLineRows<row_bits>::row_mask) << from.column;
  }
}

void PatchSpans::trace(const std::array<Pixel, 5>& outline) {
  for (int y = first_row_; y <= last_row_; ++y) outline_[y] = 0;
  for (std::size_t k = 1; k < outline.size(); ++k) {
    Pixel from = outline[k - 1], to = outline[k];
    if (from.column > to.column) std::swap(from, to);
    const int dx = to.column - from.column, dy = to.row - from.row;
    if (ShortLineRows<8>::holds(dx, dy)) {
      lay_short_line<8>(from, dx, dy);
      continue;
    }
    if (ShortLineRows<16>::holds(dx, dy)) {
      lay_short_line<16>(from, dx, dy);
      continue;
    }
    if (ShortLineRows<4>::holds(dx, dy)) {
      lay_short_line<4>(from, dx, dy);
      continue;
    }
    if (ShortLineRows<32>::holds(dx, dy)) {
      lay_short_line<32>(from, dx, dy);
      continue;
    }
    walk_line_by_rows(from.column, from.row, to.column, to.row, [this](int y, int first, int last) {
      outline_[static_cast<std::size_t>(y)] |= columns_from_to(first, last);
    });
  }
}

// The rows the fill looks at are worked out as it reaches them: most
// patches of a dense surface have no row inside their outline, or a few.
bool PatchSpans::follow_fill(Pixel seed) {
  first_filled_ = 0;
  last_filled_ = -1;
  if (seed.row < first_row_ || seed.row > last_row_) return true;
  const std::uint64_t seed_stretch = between(outline_[seed.row]);
  if ((seed_stretch & (std::uint64_t{1} << seed.column)) == 0) return true;
  if (!one_stretch(seed_stretch)) return false;
  // The rows above the outline's first are free of it: reaching them is
  // reaching the exterior, as is reaching past the outline's last row
  // anywhere but onto the box's bottom side.
  const auto outline_of = [this](int y) { return y >= first_row_ && y <= last_row_ ? outline_[y] : 0; };
  int reached[2] = {seed.row, seed.row};
  for (int direction : {0, 1}) {
    int& y = reached[direction];
    const int step = direction == 0 ? -1 : 1;
    std::uint64_t stretch = seed_stretch;
    while (y + step <= last_outline_row) {
      const std::uint64_t next_outline = outline_of(y + step);
      const std::uint64_t next_inside = inside(next_outline);
      if ((stretch & ~next_inside) != 0) return true;
      const std::uint64_t next = next_inside & ~next_outline;
      if ((stretch & next) == 0) break;
      if (!one_stretch(next)) return false;
      stretch = next;
      y += step;
    }
  }
  first_filled_ = reached[0];
  last_filled_ = reached[1];
  return true;
}

bool PatchSpans::work_out(const PatchLayout& layout) {
  if (!shape_fits(layout)) return false;
  trace(layout.scratch_outline);
  return follow_fill(layout.interior_seed);
}

// The fill of a row is one stretch, ORed eight pixels at a time while
// eight are left, as in the large patches of a coarse surface, then pixel
// by pixel. The outline's pixels are set one by one, by the set bits: a
// row holds a few of them, and words of eight pixels, masked, took more.
// The rows are taken in three runs, so that no row asks whether it is
// filled, and the bounds are held apart from the members, which the pixel
// stores could otherwise change for all the compiler knows.
void PatchSpans::lay_onto(Screen& screen, const PatchLayout& layout, std::uint8_t level_attribute) const {
  const int shift_column = layout.put_at.column - layout.image_top_left.column;
  const int shift_row = layout.put_at.row - layout.image_top_left.row;
  const int first_row = first_row_, last_row = last_row_;
  const int first_filled = std::max(first_filled_, first_row), last_filled = std::min(last_filled_, last_row);
  std::uint8_t* pixels = screen.rows(first_row + shift_row, last_row + shift_row) + shift_column;
  const auto outline_row = [&pixels, this](int y) {
    for (std::uint64_t columns = outline_[y]; columns != 0; columns &= columns - 1) {
      pixels[std::countr_zero(columns)] = static_cast<std::uint8_t>(outline_attribute);
    }
    pixels += Screen::width;
  };
  int y = first_row;
  for (; y <= last_row && y < first_filled; ++y) outline_row(y);
  const std::uint64_t level_in_every_byte = 0x0101010101010101u * level_attribute;
  for (; y <= last_filled; ++y) {
    const std::uint64_t filled = between(outline_[y]);
    const int first_filled_column = std::countr_zero(filled);
    std::uint64_t stretch = filled >> first_filled_column;  // its pixels from bit 0
    std::uint8_t* at = pixels + first_filled_column;
    for (; stretch >= 0xFF; stretch >>= 8, at += 8) {
      std::uint64_t word;
      std::memcpy(&word, at, sizeof word);
      word |= level_in_every_byte;
      std::memcpy(at, &word, sizeof word);
    }
    for (; stretch != 0; stretch >>= 1, ++at) *at |= level_attribute;
    outline_row(y);
  }
  for (; y <= last_row; ++y) outline_row(y);
}

}  // namespace kalmur
