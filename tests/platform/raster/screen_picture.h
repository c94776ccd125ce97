// Small pictures for pixel tests: rows of characters, '.' for attribute 0,
// '#' for 1 and hexadecimal digits for the others.
#pragma once

#include <string>
#include <vector>

#include "platform/raster/screen.h"

namespace kalmur::testing {

using Picture = std::vector<std::string>;

inline int attribute_of_char(char c) {
  if (c == '.') return 0;
  if (c == '#') return 1;
  return std::stoi(std::string(1, c), nullptr, 16);
}

inline char char_of_attribute(int attribute) {
  if (attribute == 0) return '.';
  if (attribute == 1) return '#';
  return "0123456789abcdef"[attribute & 15];
}

// Sets the picture's pixels with its top-left corner at (x, y).
inline void stamp(Screen& screen, int x, int y, const Picture& picture) {
  for (int r = 0; r < static_cast<int>(picture.size()); ++r) {
    for (int c = 0; c < static_cast<int>(picture[r].size()); ++c) {
      screen.set_pixel(x + c, y + r, attribute_of_char(picture[r][c]));
    }
  }
}

// The w x h pixels at (x, y) as a picture.
inline Picture region(const Screen& screen, int x, int y, int w, int h) {
  Picture picture(static_cast<std::size_t>(h), std::string(static_cast<std::size_t>(w), '.'));
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) picture[r][c] = char_of_attribute(screen.read_pixel(x + c, y + r));
  }
  return picture;
}

// The number of pixels outside the w x h region at (x, y) that are not 0.
inline int set_pixels_outside(const Screen& screen, int x, int y, int w, int h) {
  int count = 0;
  for (int py = 0; py < Screen::height; ++py) {
    const std::uint8_t* pixels = screen.row(py);
    for (int px = 0; px < Screen::width; ++px) {
      bool inside = px >= x && px < x + w && py >= y && py < y + h;
      if (!inside && pixels[px] != 0) ++count;
    }
  }
  return count;
}

}  // namespace kalmur::testing
