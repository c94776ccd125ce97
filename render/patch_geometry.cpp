// The coordinates of one patch, from its corners to its painting steps.
#include "render/patch_geometry.h"

#include <algorithm>

#include "geometry/projection.h"
#include "platform/raster/screen.h"

namespace kalmur {

namespace {

// A quotient as the program's arithmetic gives it: 0 / 0 is an overflow,
// any other division by 0 a division by zero.
long double quotient(long double dividend, long double divisor) {
  if (divisor == 0) fail(dividend == 0 ? ErrorCode::Overflow : ErrorCode::DivisionByZero);
  return dividend / divisor;
}

// Sums known to stay within 16 bits, taken as they are: the overflow rule
// has nothing to test in them, and wrapping leaves them as they are.
struct SumsWithin16Bits {
  std::int16_t add(int a, int b) const { return static_cast<std::int16_t>(a + b); }
  std::int16_t sub(int a, int b) const { return static_cast<std::int16_t>(a - b); }
};

template <class Ints>
Pixel shifted(Pixel pixel, int columns, int rows, const Ints& ints) {
  return {ints.add(pixel.column, columns), ints.add(pixel.row, rows)};
}

Pixel position_of(const CornerPosition& corner) { return {corner.column, corner.row}; }

// n / 2 and n / 4 rounded to whole numbers, halves to even.
int half_rounded(int n) {
  const int down = n >> 1;
  return (n & 1) != 0 ? down + (down & 1) : down;
}

int quarter_rounded(int n) {
  const int down = n >> 2, rest = n & 3;
  if (rest == 2) return down + (down & 1);
  return rest < 2 ? down : down + 1;
}

// The rows are whole numbers within 16 bits, which single precision holds
// exactly, so rounding their smallest and largest gives them back as they
// are and never fails: they are taken as they are. The rounding keeps the
// order of the values it rounds, so the smallest and largest of A's and
// B's projected columns round to the smallest and largest of their
// rounded columns, which their corner positions already hold.
inline PatchBox box_of(const PatchPositions& corners) {
  const auto& [a, b, c, d] = corners;
  return {std::min({a.column, b.column, c.column, d.column}), std::max({a.column, b.column, c.column, d.column}),
          std::min({a.row, b.row, c.row, d.row}), std::max({a.row, b.row, c.row, d.row})};
}

// Each row pair is rounded to a whole row before the second halving, so
// the seed row can differ by one from the plain average of the four rows.
// The column pairs are halves, which single precision holds exactly, so
// the columns are rounded once, from the sum of the four. Both in whole
// numbers, halves to even; the results lie between the corners, so they
// never overflow.
inline Pixel seed_of(const PatchPositions& corners) {
  const auto& [a, b, c, d] = corners;
  const int row = half_rounded(half_rounded(a.row + b.row) + half_rounded(c.row + d.row));
  return {static_cast<std::int16_t>(quarter_rounded(a.column + b.column + c.column + d.column)),
          static_cast<std::int16_t>(row)};
}

// The outline runs A, B, D, C and back to A: along the closing point's row,
// one row back, along that row and forward again, so that it never crosses
// itself for a patch of a smooth surface.
template <class Ints>
std::array<Pixel, 5> outline_through(const PatchPositions& corners, int columns, int rows, const Ints& ints) {
  std::array<Pixel, 5> outline{};
  constexpr std::array<int, 5> corner_order{0, 1, 3, 2, 0};
  for (std::size_t k = 0; k < outline.size(); ++k) {
    outline[k] = shifted(position_of(corners[corner_order[k]]), columns, rows, ints);
  }
  return outline;
}

template <class Ints>
Pixel scratch_offset_by(const PatchBox& box, const Ints& ints) {
  return {ints.sub(2, box.smallest_column), ints.sub(ints.sub(Screen::height, box.largest_row), 2)};
}

}  // namespace

bool closes_patch(std::int16_t i, std::int16_t samples_per_row, const Int16Arith& ints) {
  if (ints.sub(i, 1) % samples_per_row == 0) return false;
  return ints.sub(ints.sub(i, samples_per_row), 1) >= 1;
}

PatchCorners corners_of(std::int16_t i, std::int16_t samples_per_row, const Int16Arith& ints) {
  std::int16_t one_row_back = ints.sub(i, samples_per_row);
  return {i, ints.sub(i, 1), one_row_back, ints.sub(one_row_back, 1)};
}

CornerPosition corner_position(const Settings& settings, const Int16Arith& ints, std::int16_t y, std::int16_t z) {
  const float projected = to_single(screen_column(settings, static_cast<float>(y)));
  return {round_to_int16(projected), row_of(settings, ints, static_cast<float>(z))};
}

PatchBox patch_box(const PatchPositions& corners) { return box_of(corners); }

Pixel scratch_offset(const PatchBox& box, const Int16Arith& ints) { return scratch_offset_by(box, ints); }

Pixel fill_seed(const PatchPositions& corners) { return seed_of(corners); }

// q^4 as the square of the square rather than powl(q, 4), which is slow.
// The two can differ in the last bits, but not in floor(10 q^4): checked
// for every radius and largest radius the program can meet (0 <= radius <=
// largest radius <= 32767), and for larger radii up to the overflow.
std::int16_t level_colour(std::int16_t radius, std::int16_t largest_radius) {
  long double q = quotient(radius, largest_radius);
  const long double q_squared = q * q;
  const long double q_to_the_fourth = q_squared * q_squared;
  return round_to_int16(round_down(10.0L * q_to_the_fourth) + 6.0L);
}

namespace {

template <class Ints>
PatchLayout lay_out_with(const PatchPositions& corners, const PatchBox& box, int picture_row_offset,
                         const Ints& ints, bool sums_exact) {
  PatchLayout layout{};
  layout.box = box;
  const Pixel offset = scratch_offset_by(box, ints);
  layout.scratch_offset = offset;
  layout.scratch_outline = outline_through(corners, offset.column, offset.row, ints);
  layout.scratch_box_top_left = {0, ints.sub(ints.add(offset.row, box.smallest_row), 2)};
  layout.scratch_box_bottom_right = {ints.add(ints.add(offset.column, box.largest_column), 2), Screen::height - 1};
  layout.interior_seed = shifted(seed_of(corners), offset.column, offset.row, ints);
  layout.exterior_seed = {ints.sub(ints.add(offset.column, box.largest_column), 1),
                          ints.sub(ints.add(offset.row, box.smallest_row), 1)};
  layout.image_top_left = {0, ints.add(offset.row, box.smallest_row)};
  layout.image_bottom_right = {ints.add(offset.column, box.largest_column), Screen::height - 1};
  layout.put_at = {box.smallest_column, ints.add(box.smallest_row, picture_row_offset)};
  layout.picture_outline = outline_through(corners, 2, picture_row_offset, ints);
  layout.sums_exact = sums_exact;
  return layout;
}

// Every sum of the layout adds at most two of the box's coordinates, or
// one and the picture's row offset, and a few hundred: within these bounds
// none leaves 16 bits, so none is tested.
constexpr int untested_extent = 16000;

bool sums_stay_within_16_bits(const PatchBox& box, int picture_row_offset) {
  const auto within = [](int value) { return value >= -untested_extent && value <= untested_extent; };
  return within(box.smallest_column) && within(box.largest_column) && within(box.smallest_row) &&
         within(box.largest_row) && within(picture_row_offset);
}

}  // namespace

PatchLayout lay_out_patch(const PatchPositions& corners, int picture_row_offset, const Int16Arith& ints) {
  const PatchBox box = box_of(corners);
  if (sums_stay_within_16_bits(box, picture_row_offset)) {
    return lay_out_with(corners, box, picture_row_offset, SumsWithin16Bits{}, true);
  }
  // A sum tested is exact, or it fails.
  return lay_out_with(corners, box, picture_row_offset, ints, ints.rule() == Overflow::Test);
}

}  // namespace kalmur
