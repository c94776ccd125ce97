// The graphics screen the program draws on: 640 x 480 colour attributes
// (0 to 15) and a palette of 16 entries with 6-bit red, green and blue.
// It lives in memory only; a display (terminal, window, PNG) shows it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kalmur {

struct Rgb6 {
  std::uint8_t red, green, blue;  // each 0 to 63
  bool operator==(const Rgb6&) const = default;
};

class Screen {
 public:
  static constexpr int width = 640;
  static constexpr int height = 480;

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
  void line(int x1, int y1, int x2, int y2, int colour);
  // A line from the last point referenced.
  void line_to(int x2, int y2, int colour);
  void box(int x1, int y1, int x2, int y2, int colour);
  void filled_box(int x1, int y1, int x2, int y2, int colour);
  void flood_fill(int x, int y, int paint, int border);

  // Bytes an image of w x h pixels takes: 4 + h x 4 x ceil(w / 8).
  static std::int64_t image_size(int w, int h);
  // Copies the rectangle between two opposite corners into the buffer;
  // "Illegal function call" when it is off the screen or the buffer too small.
  void get_image(int x1, int y1, int x2, int y2, std::span<std::uint8_t> buffer);
  // ORs the image into the screen with its top-left corner at (x, y);
  // "Illegal function call" when it is not wholly on the screen.
  void put_image_or(int x, int y, std::span<const std::uint8_t> buffer);

  // Attribute at (x, y), -1 off the screen.
  int read_pixel(int x, int y) const;
  // Single-precision coordinates are rounded halves to even.
  int read_pixel(float x, float y) const;
  void set_pixel(int x, int y, int colour);
  void set_pixel(float x, float y, int colour);

  // Raw access for text drawing and displays.
  std::uint8_t* row(int y) { return &pixels_[static_cast<std::size_t>(y) * width]; }
  const std::uint8_t* row(int y) const { return &pixels_[static_cast<std::size_t>(y) * width]; }
  const std::array<std::uint8_t, width * height>& pixels() const { return pixels_; }
  const std::array<Rgb6, 16>& palette() const { return palette_; }

 private:
  std::array<std::uint8_t, width * height> pixels_{};
  std::array<Rgb6, 16> palette_{};
  int last_x_ = 0, last_y_ = 0;  // the last point referenced
};

// The palette the graphics mode starts with.
const std::array<Rgb6, 16>& startup_palette();

}  // namespace kalmur
