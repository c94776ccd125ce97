// The reference rings from their list of dots, and the list made by drawing.
#include "render/ring_mask.h"

#include <memory>

#include "base/settings.h"
#include "render/palette.h"
#include "render/reference_rings.h"

namespace kalmur {

void draw_reference_rings(Screen& screen, const RingDots& dots, std::int16_t background_colour, Progress& progress) {
  const auto background = static_cast<std::uint8_t>(background_colour);
  const std::uint8_t ring_colour = Screen::attribute_of(outline_attribute);
  std::uint8_t* const pixels = screen.row(0);
  // The dots walked by pointer, their ends held apart: a pixel stored
  // could otherwise change them, for all the compiler knows.
  const std::uint32_t* dot = dots.pixels.data();
  for (std::size_t ring = 0; ring < dots.ring_ends.size(); ++ring) {
    progress.unit(static_cast<std::int64_t>(ring));
    const std::uint32_t* const ring_end = dots.pixels.data() + dots.ring_ends[ring];
    for (; dot < ring_end; ++dot) {
      std::uint8_t& pixel = pixels[*dot];
      if (pixel == background) pixel = ring_colour;
    }
    progress.frame();
  }
}

namespace {

// After each ring, the pixels it dotted for the first time.
class DotCollector : public Unwatched {
 public:
  DotCollector(const Screen& screen, DrawnRingDots& dots) : screen_(screen), dots_(dots) {}
  void frame() override {
    const auto& now = screen_.pixels();
    for (std::size_t p = 0; p < now.size(); ++p) {
      if (now[p] != background_attribute && !dotted_[p]) {
        dotted_[p] = true;
        dots_.pixels.push_back(static_cast<std::uint32_t>(p));
      }
    }
    dots_.ring_ends.push_back(static_cast<std::uint32_t>(dots_.pixels.size()));
  }

 private:
  const Screen& screen_;
  DrawnRingDots& dots_;
  std::vector<bool> dotted_ = std::vector<bool>(Screen::width * Screen::height, false);
};

}  // namespace

DrawnRingDots ring_dots_by_drawing(const Int16Arith& ints) {
  auto screen = std::make_unique<Screen>();
  auto tables = std::make_unique<RingTables>();
  DrawnRingDots dots;
  DotCollector collector(*screen, dots);
  dot_reference_rings(*screen, *tables, make_fixed_settings(), ints, background_attribute, collector);
  return dots;
}

}  // namespace kalmur
