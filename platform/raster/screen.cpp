// The screen itself: the graphics mode, the palette, the colour-argument
// rule, single pixels and boxes. Lines, the flood fill and images have
// their own files beside this one.
#include "platform/raster/screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/system/failure.h"

namespace kalmur {

const std::array<Rgb6, 16>& startup_palette() {
  static const std::array<Rgb6, 16> palette{{
      {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},   // black, blue, green, cyan
      {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},  // red, magenta, brown, light grey
      {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},  // dark grey, light blue, light green, light cyan
      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},  // light red, light magenta, yellow, white
  }};
  return palette;
}

std::unique_ptr<Screen::Pixels, Screen::FreeMemory> Screen::blank_pixels() {
  auto* pixels = static_cast<Pixels*>(std::calloc(1, sizeof(Pixels)));
  if (pixels == nullptr) throw std::bad_alloc();
  return std::unique_ptr<Pixels, FreeMemory>(pixels);
}

Screen::Screen() { set_graphics_mode(); }

Screen::Screen(const Screen& other)
    : palette_(other.palette_),
      last_x_(other.last_x_),
      last_y_(other.last_y_),
      changes_(other.changes_),
      blank_at_changes_(other.blank_at_changes_),
      first_written_row_(other.first_written_row_),
      last_written_row_(other.last_written_row_) {
  *pixels_ = *other.pixels_;
}

void Screen::set_graphics_mode() {
  clear();
  palette_ = startup_palette();
  // A fresh mode references the centre of the screen.
  last_x_ = width / 2;
  last_y_ = height / 2;
}

// Every drawing operation counts a change, so a screen whose count has not
// moved since it was blank is blank still.
void Screen::clear() {
  if (changes_ == blank_at_changes_) return;
  ++changes_;
  if (first_written_row_ <= last_written_row_) {
    const std::size_t rows = static_cast<std::size_t>(last_written_row_ - first_written_row_ + 1);
    std::memset(pixel_at(0, first_written_row_), 0, rows * width);
  }
  first_written_row_ = height;
  last_written_row_ = -1;
  blank_at_changes_ = changes_;
}

void Screen::set_palette(int attribute, std::int64_t value) {
  if (attribute < 0 || attribute > 15 || value < 0) fail(ErrorCode::IllegalFunctionCall);
  std::int64_t red = value & 0xFF, green = (value >> 8) & 0xFF, blue = value >> 16;
  if (red > 63 || green > 63 || blue > 63) fail(ErrorCode::IllegalFunctionCall);
  palette_[static_cast<std::size_t>(attribute)] = Rgb6{static_cast<std::uint8_t>(red),
                                                       static_cast<std::uint8_t>(green),
                                                       static_cast<std::uint8_t>(blue)};
}

std::uint8_t Screen::attribute_of(int colour) {
  // -1 has all low bits set, so it lands on 15 with the rest of 16 to 255.
  int low_bits = colour & 0xFF;
  return static_cast<std::uint8_t>(std::min(low_bits, 15));
}

void Screen::set_pixel(int x, int y, int colour) {
  ++changes_;
  plot(x, y, attribute_of(colour));
  last_x_ = x;
  last_y_ = y;
}

namespace {

// The rows of a patch's size, and a box's one-pixel sides, are too short for
// a call to memset or a byte loop to pay: stores of overlapping words cover
// them. This took the patches' boxes and scratch clears a third of the time
// of a fill by std::fill_n.
void fill_pixels(std::uint8_t* pixels, std::size_t count, std::uint8_t attribute) {
  if (count > 64) {
    std::memset(pixels, attribute, count);
  } else if (count >= 8) {
    const std::uint64_t eight = attribute * std::uint64_t{0x0101010101010101};
    for (std::size_t at = 0; at + 8 < count; at += 8) std::memcpy(pixels + at, &eight, 8);
    std::memcpy(pixels + count - 8, &eight, 8);
  } else if (count >= 4) {
    const std::uint32_t four = attribute * std::uint32_t{0x01010101};
    std::memcpy(pixels, &four, 4);
    std::memcpy(pixels + count - 4, &four, 4);
  } else {
    pixels[0] = pixels[count / 2] = pixels[count - 1] = attribute;
  }
}

// The positions between two ends given in either order, clipped to the
// screen's 0 to limit - 1; none when first > last.
struct Span {
  int first, last;
  bool empty() const { return first > last; }
  std::size_t count() const { return static_cast<std::size_t>(last - first + 1); }
};

Span clipped(int end1, int end2, int limit) {
  return {std::max(std::min(end1, end2), 0), std::min(std::max(end1, end2), limit - 1)};
}

void fill_column(std::uint8_t* pixels, std::size_t count, std::uint8_t attribute) {
  for (std::size_t k = 0; k < count; ++k, pixels += Screen::width) *pixels = attribute;
}

}  // namespace

void Screen::fill_rectangle(int x1, int y1, int x2, int y2, std::uint8_t attribute) {
  const Span columns = clipped(x1, x2, width), rows = clipped(y1, y2, height);
  if (columns.empty() || rows.empty()) return;
  std::uint8_t* pixels = this->rows(rows.first, rows.last) + columns.first;
  if (columns.count() == 1) {
    fill_column(pixels, rows.count(), attribute);
    return;
  }
  for (int y = rows.first; y <= rows.last; ++y, pixels += width) fill_pixels(pixels, columns.count(), attribute);
}

// The four sides clipped once: a patch draws two boxes, each side a few
// pixels long.
void Screen::box(int x1, int y1, int x2, int y2, int colour) {
  const std::uint8_t attribute = attribute_of(colour);
  last_x_ = x2;
  last_y_ = y2;
  const Span columns = clipped(x1, x2, width), rows = clipped(y1, y2, height);
  if (columns.empty() || rows.empty()) return;
  ++changes_;
  widen_written_rows(rows.first, rows.last);
  for (int y : {y1, y2}) {
    if (y >= 0 && y < height) fill_pixels(pixel_at(columns.first, y), columns.count(), attribute);
  }
  for (int x : {x1, x2}) {
    if (x >= 0 && x < width) fill_column(pixel_at(x, rows.first), rows.count(), attribute);
  }
}

void Screen::filled_box(int x1, int y1, int x2, int y2, int colour) {
  fill_rectangle(x1, y1, x2, y2, attribute_of(colour));
  last_x_ = x2;
  last_y_ = y2;
}

}  // namespace kalmur
