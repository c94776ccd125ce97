// The flood fill: paints, run by run, the region joined to a seed through
// left, right, up and down neighbours up to the border colour. A run is a
// horizontal stretch of pixels without the border colour, ended by the
// border colour or the screen edge. Runs wait on an explicit stack, so a
// whole-screen fill needs no deep recursion.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/screen.h"

namespace kalmur {
namespace {

struct Run {
  int y, left, right;
};

class FloodFill {
 public:
  FloodFill(Screen& screen, std::uint8_t paint, std::uint8_t border, std::vector<Run>& pending)
      : screen_(screen), paint_(paint), border_(border), pending_(pending) {
    pending_.clear();
  }

  void fill_from(int x, int y) {
    Run seed_run = run_through(y, x);
    paint_run(seed_run);
    pending_.push_back(seed_run);  // the seed's own run is followed even when unchanged
    while (!pending_.empty()) {
      Run run = pending_.back();
      pending_.pop_back();
      visit_row(run.y - 1, run.left, run.right);
      visit_row(run.y + 1, run.left, run.right);
    }
  }

 private:
  // The run holding (x, y), a pixel without the border colour.
  Run run_through(int y, int x) const {
    const std::uint8_t* pixels = screen_.row(y);
    int left = x;
    while (left > 0 && pixels[left - 1] != border_) --left;
    const void* border_after = std::memchr(pixels + x, border_, static_cast<std::size_t>(Screen::width - x));
    int right = border_after ? static_cast<int>(static_cast<const std::uint8_t*>(border_after) - pixels) - 1
                             : Screen::width - 1;
    return {y, left, right};
  }

  // Whether any pixel changed. A run that did not change is already painted
  // and is not followed further; that is what ends the fill where paint and
  // border differ.
  bool paint_run(const Run& run) {
    std::uint8_t* pixels = screen_.row(run.y);
    bool changed = false;
    for (int x = run.left; x <= run.right; ++x) {
      changed |= pixels[x] != paint_;
      pixels[x] = paint_;
    }
    return changed;
  }

  // Paints every run of row y that touches columns left to right, and keeps
  // the ones that changed to be followed.
  void visit_row(int y, int left, int right) {
    if (y < 0 || y >= Screen::height) return;
    const std::uint8_t* pixels = screen_.row(y);
    for (int x = left; x <= right; ++x) {
      if (pixels[x] == border_) continue;
      Run run = run_through(y, x);
      if (paint_run(run)) pending_.push_back(run);
      x = run.right;
    }
  }

  Screen& screen_;
  std::uint8_t paint_, border_;
  std::vector<Run>& pending_;
};

}  // namespace

void Screen::flood_fill(int x, int y, int paint, int border) {
  last_x_ = x;
  last_y_ = y;
  std::uint8_t border_attribute = attribute_of(border);
  if (read_pixel(x, y) == -1 || read_pixel(x, y) == border_attribute) return;
  // The runs waiting to be followed keep their storage from fill to fill:
  // every patch makes two fills.
  static thread_local std::vector<Run> pending;
  FloodFill(*this, attribute_of(paint), border_attribute, pending).fill_from(x, y);
}

}  // namespace kalmur
