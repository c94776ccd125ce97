// The flood fill: paints, run by run, the region joined to a seed through
// left, right, up and down neighbours up to the border colour. A run is a
// horizontal stretch of pixels without the border colour, ended by the
// border colour or the screen edge. Runs wait on an explicit stack, so a
// whole-screen fill needs no deep recursion.
//
// The rows are searched and painted eight pixels at a time, as one 64-bit
// word with the leftmost pixel in the lowest byte: a patch's runs are a
// dozen pixels long, and a pixel at a time the fills took a tenth of a
// large picture's time. No word reaches past the end of its row.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/raster/screen.h"

namespace kalmur {
namespace {

static_assert(std::endian::native == std::endian::little, "the leftmost pixel is the lowest byte of a word");

constexpr std::uint64_t low_bit_of_each_byte = 0x0101010101010101;
constexpr std::uint64_t top_bit_of_each_byte = 0x8080808080808080;
constexpr std::uint64_t seven_bits_of_each_byte = 0x7F7F7F7F7F7F7F7F;
constexpr int word_pixels = 8;
constexpr int long_run_pixels = 64;

std::uint64_t load_word(const std::uint8_t* pixels) {
  std::uint64_t word;
  std::memcpy(&word, pixels, word_pixels);
  return word;
}

// The top bit of every byte of `word` that is zero, and no other bit. No
// carry crosses from byte to byte, so the mask is exact in every byte (the
// search to the left needs the highest one).
std::uint64_t zero_bytes(std::uint64_t word) {
  return ~(((word & seven_bits_of_each_byte) + seven_bits_of_each_byte) | word) & top_bit_of_each_byte;
}

int lowest_byte(std::uint64_t mask) { return std::countr_zero(mask) / 8; }
int highest_byte(std::uint64_t mask) { return (63 - std::countl_zero(mask)) / 8; }

using Run = FloodFillRun;

constexpr int no_row = -2;

class FloodFill {
 public:
  FloodFill(Screen& screen, std::uint8_t paint, std::uint8_t border, std::vector<Run>& pending)
      : screen_(screen),
        paint_(paint),
        border_(border),
        paint_word_(paint * low_bit_of_each_byte),
        border_word_(border * low_bit_of_each_byte),
        pending_(pending) {
    pending_.clear();
  }

  void fill_from(int x, int y) {
    Run seed_run = run_through(y, x, {y, 0, -1, no_row, 0, -1});
    paint_run(seed_run);
    pending_.push_back(seed_run);  // the seed's own run is followed even when unchanged
    while (!pending_.empty()) {
      Run run = pending_.back();
      pending_.pop_back();
      follow(run);
    }
  }

 private:
  std::uint64_t borders_in(std::uint64_t word) const { return zero_bytes(word ^ border_word_); }

  // The leftmost column of the run that holds column x.
  int run_start(const std::uint8_t* pixels, int x) const {
    for (; x >= word_pixels; x -= word_pixels) {
      const std::uint64_t borders = borders_in(load_word(pixels + x - word_pixels));
      if (borders != 0) return x - word_pixels + highest_byte(borders) + 1;
    }
    while (x > 0 && pixels[x - 1] != border_) --x;
    return x;
  }

  // The rightmost column of the run that holds column x.
  int run_end(const std::uint8_t* pixels, int x) const {
    for (; x + word_pixels <= Screen::width; x += word_pixels) {
      const std::uint64_t borders = borders_in(load_word(pixels + x));
      if (borders != 0) return x + lowest_byte(borders) - 1;
    }
    while (x < Screen::width && pixels[x] != border_) ++x;
    return x - 1;
  }

  // The first column from x to last without the border colour; last + 1
  // when there is none.
  int next_open(const std::uint8_t* pixels, int x, int last) const {
    for (; x + word_pixels <= last + 1; x += word_pixels) {
      const std::uint64_t open = ~borders_in(load_word(pixels + x)) & top_bit_of_each_byte;
      if (open != 0) return x + lowest_byte(open);
    }
    while (x <= last && pixels[x] == border_) ++x;
    return x;
  }

  // The run holding (x, y), a pixel without the border colour.
  Run run_through(int y, int x, const Run& parent) const {
    const std::uint8_t* pixels = std::as_const(screen_).row(y);
    return {y, run_start(pixels, x), run_end(pixels, x), parent.y, parent.left, parent.right};
  }

  // Whether any pixel changed. A run that did not change is already painted
  // and is not followed further; that is what ends the fill where paint and
  // border differ.
  bool paint_run(const Run& run) {
    std::uint8_t* pixels = screen_.rows(run.y, run.y) + run.left;
    const int count = run.right - run.left + 1;
    if (count < word_pixels) {
      bool changed = false;
      for (int x = 0; x < count; ++x) {
        changed |= pixels[x] != paint_;
        pixels[x] = paint_;
      }
      return changed;
    }
    // A long run (the background's, row after row) is compared whole and
    // then painted by one memset: the byte loop is vectorised, and both
    // take fewer instructions than a word at a time.
    if (count > long_run_pixels) {
      std::uint8_t differing = 0;
      for (int x = 0; x < count; ++x) differing |= static_cast<std::uint8_t>(pixels[x] ^ paint_);
      std::memset(pixels, paint_, static_cast<std::size_t>(count));
      return differing != 0;
    }
    // The last word may overlap the one before it. It is read first: read
    // after the stores before it, it would wait for them to settle.
    std::uint64_t differing = load_word(pixels + count - word_pixels) ^ paint_word_;
    for (int x = 0; x + word_pixels < count; x += word_pixels) {
      differing |= load_word(pixels + x) ^ paint_word_;
      std::memcpy(pixels + x, &paint_word_, word_pixels);
    }
    std::memcpy(pixels + count - word_pixels, &paint_word_, word_pixels);
    return differing != 0;
  }

  // The rows above and below. In the row of the run it was found from, the
  // columns of that run are passed over: they hold that run alone, painted
  // already, so painting it again would change nothing and follow nothing.
  void follow(const Run& run) {
    for (int y : {run.y - 1, run.y + 1}) {
      if (y != run.parent_y) {
        visit_row(y, run.left, run.right, run);
        continue;
      }
      visit_row(y, run.left, std::min(run.right, run.parent_left - 1), run);
      visit_row(y, std::max(run.left, run.parent_right + 1), run.right, run);
    }
  }

  // Paints every run of row y that touches columns left to right, and keeps
  // the ones that changed to be followed.
  void visit_row(int y, int left, int right, const Run& parent) {
    if (y < 0 || y >= Screen::height || left > right) return;
    const std::uint8_t* pixels = std::as_const(screen_).row(y);
    for (int x = next_open(pixels, left, right); x <= right; x = next_open(pixels, x, right)) {
      Run run = run_through(y, x, parent);
      if (paint_run(run)) pending_.push_back(run);
      x = run.right + 1;
    }
  }

  Screen& screen_;
  std::uint8_t paint_, border_;
  std::uint64_t paint_word_, border_word_;
  std::vector<Run>& pending_;
};

}  // namespace

void Screen::flood_fill(int x, int y, int paint, int border, FloodFillRuns& waiting) {
  last_x_ = x;
  last_y_ = y;
  std::uint8_t border_attribute = attribute_of(border);
  if (read_pixel(x, y) == -1 || read_pixel(x, y) == border_attribute) return;
  FloodFill(*this, attribute_of(paint), border_attribute, waiting).fill_from(x, y);
}

}  // namespace kalmur
