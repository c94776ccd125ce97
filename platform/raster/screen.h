// The graphics screen the program draws on: 640 x 480 colour attributes
// (0 to 15) and a palette of 16 entries with 6-bit red, green and blue.
// It lives in memory only; a display (terminal, window, PNG) shows it.
// The operations live beside it: screen.cpp (mode, palette, pixels, boxes),
// line.cpp, flood_fill.cpp and image.cpp (image get and put).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>


namespace kalmur {

struct Rgb6 {
  std::uint8_t red, green, blue;  // each 0 to 63
  bool operator==(const Rgb6&) const = default;
};

// A run of a flood fill found and not yet followed: a horizontal stretch
// of pixels, and the run it was found from (none for the seed's).
struct FloodFillRun {
  int y, left, right;
  int parent_y, parent_left, parent_right;
};
// The runs waiting to be followed. A caller that fills again and again (a
// run's patches, two fills each) keeps one from fill to fill, so that its
// storage is allocated once; each fill starts with it empty and leaves it
// empty, so nothing of one fill reaches the next.
using FloodFillRuns = std::vector<FloodFillRun>;

class Screen {
 public:
  static constexpr int width = 640;
  static constexpr int height = 480;
  static constexpr bool on_screen(int x, int y) { return x >= 0 && x < width && y >= 0 && y < height; }

  // A fresh screen is in graphics mode: all pixels 0, the start-up palette.
  Screen();

  // Enter the graphics mode: clears every pixel and loads the start-up palette.
  void set_graphics_mode();
  // All pixels to attribute 0.
  void clear();

  // Palette value red + 256 x green + 65536 x blue; "Illegal function call"
  // for an attribute outside 0 to 15 or a component above 63.
  void set_palette(int attribute, std::int64_t value);

  // Colour arguments: -1 is 15; only the low 8 bits count; 16 to 255 act as 15.
  static std::uint8_t attribute_of(int colour);

  // Both ends drawn; clipped to the screen. The end becomes the last point
  // referenced.
  void line(int x1, int y1, int x2, int y2, int colour);
  // A line from the last point referenced.
  void line_to(int x2, int y2, int colour);
  // The pixels of lines through corners (x, y pairs) one after another,
  // each from the end of the one before, as line and line_to set them:
  // their offsets (rows x width + columns) from the first corner. Only for
  // corners all on the screen, where a line shifted by whole pixels sets
  // the same pixels shifted; false, and no path, otherwise.
  using PixelPath = std::vector<std::int32_t>;
  static bool trace_outline(std::span<const int> corners, PixelPath& path);
  // The pixels of a traced path from (x, y), every one of them on the
  // screen; the last point referenced stays.
  void draw_path(int x, int y, const PixelPath& path, int colour);
  // Two opposite corners in any order; clipped to the screen.
  void box(int x1, int y1, int x2, int y2, int colour);
  void filled_box(int x1, int y1, int x2, int y2, int colour);
  // Paints the region joined to the seed up to the border colour; nothing
  // when the seed is off the screen or of the border colour.
  void flood_fill(int x, int y, int paint, int border, FloodFillRuns& waiting);
  // A fill on its own, with waiting runs of its own.
  void flood_fill(int x, int y, int paint, int border) {
    FloodFillRuns waiting;
    flood_fill(x, y, paint, border, waiting);
  }

  // Image layout: w and h as 16-bit little-endian words, then per row four
  // bit planes of ceil(w / 8) bytes (plane k holds bit k of each attribute,
  // the leftmost pixel in the most significant bit).
  // Bytes an image of w x h pixels takes: 4 + h x 4 x ceil(w / 8).
  static std::int64_t image_size(int w, int h);
  // Copies the rectangle between two opposite corners into the buffer;
  // "Illegal function call" when it is not wholly on the screen or the
  // buffer too small.
  void get_image(int x1, int y1, int x2, int y2, std::span<std::uint8_t> buffer);
  // ORs the image into the screen with its top-left corner at (x, y);
  // "Illegal function call" when it is not wholly on the screen or the
  // buffer is shorter than its own size says.
  void put_image_or(int x, int y, std::span<const std::uint8_t> buffer);
  // An image get of the rectangle between two corners into a buffer of
  // `buffer_bytes`, then a put of that image at (x, y) combined by OR: the
  // same failures and the same pixels, without packing the image into bit
  // planes and out again.
  void get_and_put_image_or(int x1, int y1, int x2, int y2, std::size_t buffer_bytes, int x, int y);

  // Attribute at (x, y), -1 off the screen. Inline: the rings read some
  // 460000 pixels.
  int read_pixel(int x, int y) const {
    if (x < 0 || x >= width || y < 0 || y >= height) return -1;
    return row(y)[x];
  }
  void set_pixel(int x, int y, int colour);

  // Raw access for text drawing and displays: the pixels from row y to the
  // screen's end may be written.
  std::uint8_t* row(int y) {
    ++changes_;
    widen_written_rows(y, height - 1);
    return &(*pixels_)[static_cast<std::size_t>(y) * width];
  }
  // The same, where only rows `first` to `last` are written: a clear then
  // wipes those alone.
  std::uint8_t* rows(int first, int last) {
    ++changes_;
    widen_written_rows(first, last);
    return &(*pixels_)[static_cast<std::size_t>(first) * width];
  }
  const std::uint8_t* row(int y) const { return &(*pixels_)[static_cast<std::size_t>(y) * width]; }
  const std::array<std::uint8_t, width * height>& pixels() const { return *pixels_; }
  const std::array<Rgb6, 16>& palette() const { return palette_; }

  // Grows whenever pixels may have changed (every drawing operation, every
  // raw row handed out, every assignment): while it stays the same, no
  // pixel has changed. The console draws a character only where its cell
  // may not show it already.
  std::uint64_t changes() const { return changes_; }

  Screen(const Screen& other);
  Screen& operator=(const Screen& other) {
    *pixels_ = *other.pixels_;
    palette_ = other.palette_;
    last_x_ = other.last_x_;
    last_y_ = other.last_y_;
    first_written_row_ = other.first_written_row_;
    last_written_row_ = other.last_written_row_;
    ++changes_;
    return *this;
  }

 private:
  // An attribute into one pixel; nothing off the screen.
  void plot(std::int64_t x, std::int64_t y, std::uint8_t attribute) {
    if (x >= 0 && x < width && y >= 0 && y < height) {
      widen_written_rows(static_cast<int>(y), static_cast<int>(y));
      (*pixels_)[static_cast<std::size_t>(y * width + x)] = attribute;
    }
  }
  // Rows first to last may now hold pixels other than 0.
  void widen_written_rows(int first, int last) {
    first_written_row_ = std::min(first_written_row_, first);
    last_written_row_ = std::max(last_written_row_, last);
  }
  // The pixel at (x, y), which must be on the screen; the caller widens
  // the written rows.
  std::uint8_t* pixel_at(int x, int y) { return &(*pixels_)[static_cast<std::size_t>(y * width + x)]; }
  // The rectangle between two opposite corners, clipped.
  void fill_rectangle(int x1, int y1, int x2, int y2, std::uint8_t attribute);
  void draw_line(int x1, int y1, int x2, int y2, std::uint8_t attribute);
  void draw_unclipped_line(int x1, int y1, int x2, int y2, std::uint8_t attribute);

  using Pixels = std::array<std::uint8_t, width * height>;
  struct FreeMemory {
    void operator()(Pixels* pixels) const { std::free(pixels); }
  };
  // From calloc: memory fresh from the system comes blank, so a new screen
  // is not written over once more, and its first clear is free.
  static std::unique_ptr<Pixels, FreeMemory> blank_pixels();

  std::unique_ptr<Pixels, FreeMemory> pixels_ = blank_pixels();
  std::array<Rgb6, 16> palette_{};
  int last_x_ = 0, last_y_ = 0;  // the last point referenced
  std::uint64_t changes_ = 0;
  // The count of changes when every pixel was last known to be 0: a clear
  // with no change since has nothing to do.
  std::uint64_t blank_at_changes_ = 0;
  // Every row outside these holds 0 in every pixel, so a clear wipes only
  // them: a run clears the screen after its prompt and its counters, a
  // few text rows, and writing all 307200 pixels each time was a tenth of
  // a typical run. None when first > last.
  int first_written_row_ = height, last_written_row_ = -1;
};

// The palette the graphics mode starts with.
const std::array<Rgb6, 16>& startup_palette();

}  // namespace kalmur
