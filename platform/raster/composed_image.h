// A picture put together from screens side by side and one under another,
// wider or taller than one screen: the comparison of two patterns. Each
// pixel keeps its colour attribute, and one palette serves them all.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/raster/screen.h"

namespace kalmur {

class ComposedImage {
 public:
  // All pixels 0.
  ComposedImage(int width, int height, const std::array<Rgb6, 16>& palette);

  // Copies the top `rows` rows of `screen` with their top-left corner at
  // (x, y); what falls outside the image is left out.
  void place(const Screen& screen, int rows, int x, int y);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::uint8_t* row(int y) const {
    return &pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_)];
  }
  int pixel(int x, int y) const { return row(y)[x]; }
  const std::array<Rgb6, 16>& palette() const { return palette_; }

 private:
  int width_, height_;
  std::vector<std::uint8_t> pixels_;
  std::array<Rgb6, 16> palette_;
};

}  // namespace kalmur
