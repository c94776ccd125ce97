// Putting screens together into one picture.
#include "platform/raster/composed_image.h"

#include <algorithm>
#include <cstring>

namespace kalmur {

// A negative width or height becomes 0, so the image then holds no pixels and the size product is
// never taken from a negative.
ComposedImage::ComposedImage(int width, int height, const std::array<Rgb6, 16>& palette)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0),
      palette_(palette) {}

void ComposedImage::place(const Screen& screen, int rows, int x, int y) {
  // Columns are clipped to both the screen and the image: with x = -10, screen columns 0 to 9 are
  // skipped and column 10 lands at image column 0.
  const int first_column = std::max(0, -x);
  const int last_column = std::min(Screen::width, width_ - x);  // one past
  if (first_column >= last_column) return;
  // A y at or below the image's bottom makes this 0 or less, so no row is copied.
  const int last_row = std::min({rows, Screen::height, height_ - y});  // one past
  for (int row_in_screen = std::max(0, -y); row_in_screen < last_row; ++row_in_screen) {
    std::memcpy(&pixels_[static_cast<std::size_t>(y + row_in_screen) * static_cast<std::size_t>(width_) +
                         static_cast<std::size_t>(x + first_column)],
                screen.row(row_in_screen) + first_column, static_cast<std::size_t>(last_column - first_column));
  }
}

}  // namespace kalmur
