// Screen images: a rectangle copied into the caller's buffer (image get) and
// laid back onto the screen combined by OR (image put). The buffer holds the
// width and height, then for each row four bit planes, one per bit of the
// attribute, eight pixels a byte with the leftmost in the top bit.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/system/failure.h"
#include "platform/raster/screen.h"

namespace kalmur {
namespace {

constexpr int planes = 4;
constexpr std::size_t header_bytes = 4;

int bytes_per_plane(int w) { return (w + 7) / 8; }

bool rectangle_on_screen(int left, int top, int right, int bottom) {
  return Screen::on_screen(left, top) && Screen::on_screen(right, bottom) && left <= right && top <= bottom;
}

void write_word(std::span<std::uint8_t> buffer, std::size_t at, int value) {
  buffer[at] = static_cast<std::uint8_t>(value & 0xFF);
  buffer[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

int read_word(std::span<const std::uint8_t> buffer, std::size_t at) { return buffer[at] | (buffer[at + 1] << 8); }

// Where row r of the image starts in the buffer.
std::size_t row_offset(int w, int r) {
  return header_bytes + static_cast<std::size_t>(r) * planes * static_cast<std::size_t>(bytes_per_plane(w));
}

// Eight pixels at a time, as one 64-bit word with the leftmost pixel in the
// lowest byte. Multiplying by spread_bits gathers bit 0 of each byte into
// the top byte, the lowest byte's bit into bit 7: one plane byte in a
// single step, since the partial products never overlap.
constexpr std::uint64_t low_bit_of_each_byte = 0x0101010101010101;
constexpr std::uint64_t spread_bits = 0x8040201008040201;
// Plane byte bit 7 - j belongs to pixel j: a copy of the byte in every
// byte of the word, masked so that byte j keeps only that bit.
constexpr std::uint64_t bit_of_each_pixel = 0x0102040810204080;
constexpr std::uint64_t seven_bits_of_each_byte = 0x7F7F7F7F7F7F7F7F;

static_assert(std::endian::native == std::endian::little, "pixels are packed from a little-endian word");

std::uint8_t plane_byte(std::uint64_t eight_pixels, int plane) {
  return static_cast<std::uint8_t>((((eight_pixels >> plane) & low_bit_of_each_byte) * spread_bits) >> 56);
}

// Each pixel's bit of the plane byte as 0 or 1 in the pixel's byte: a set
// bit makes its byte overflow into bit 7 when 0x7F is added.
std::uint64_t pixel_bits(std::uint8_t plane_byte) {
  const std::uint64_t masked = (plane_byte * low_bit_of_each_byte) & bit_of_each_pixel;
  return ((masked + seven_bits_of_each_byte) >> 7) & low_bit_of_each_byte;
}

// Up to eight pixels as a word; the pixels past `count` are 0. A short
// group is gathered in a register: copied into a word in memory it would
// be read back before the copy had settled, a stall on every image row.
std::uint64_t load_pixels(const std::uint8_t* pixels, int count) {
  std::uint64_t word = 0;
  if (count == 8) {
    std::memcpy(&word, pixels, 8);
    return word;
  }
  for (int i = count - 1; i >= 0; --i) word = (word << 8) | pixels[i];
  return word;
}

// One screen row of w pixels into its four planes; the bits past the last
// pixel are 0.
void pack_row(const std::uint8_t* pixels, int w, std::uint8_t* planes_out) {
  const int plane_bytes = bytes_per_plane(w);
  for (int byte = 0; byte < plane_bytes; ++byte) {
    const std::uint64_t eight_pixels = load_pixels(pixels + 8 * byte, std::min(8, w - 8 * byte));
    for (int k = 0; k < planes; ++k) planes_out[k * plane_bytes + byte] = plane_byte(eight_pixels, k);
  }
}

// The four planes of one image row, ORed into w screen pixels; bits past
// the last pixel are left out.
void or_row(const std::uint8_t* planes_in, int w, std::uint8_t* pixels) {
  const int plane_bytes = bytes_per_plane(w);
  for (int byte = 0; byte < plane_bytes; ++byte) {
    const int count = std::min(8, w - 8 * byte);
    std::uint64_t eight_pixels = load_pixels(pixels + 8 * byte, count);
    for (int k = 0; k < planes; ++k) eight_pixels |= pixel_bits(planes_in[k * plane_bytes + byte]) << k;
    std::memcpy(pixels + 8 * byte, &eight_pixels, static_cast<std::size_t>(count));
  }
}

// Up to eight pixels from one place to another as one word (two when the
// count is over four), the second overlapping the first: a patch's rows
// are too short for a loop or the string moves a memcpy becomes.
template <class Combine>
void combine_short(const std::uint8_t* from, int count, std::uint8_t* to, Combine combine) {
  if (count >= 4) {
    std::uint32_t laid, onto;
    std::memcpy(&laid, from, 4);
    std::memcpy(&onto, to, 4);
    onto = combine(laid, onto);
    std::uint32_t last_laid, last_onto;
    std::memcpy(&last_laid, from + count - 4, 4);
    std::memcpy(&last_onto, to + count - 4, 4);
    last_onto = combine(last_laid, last_onto);
    std::memcpy(to, &onto, 4);
    std::memcpy(to + count - 4, &last_onto, 4);
    return;
  }
  for (int c = 0; c < count; ++c) to[c] = static_cast<std::uint8_t>(combine(from[c], to[c]));
}

// `count` pixels from one place to another, eight at a time as one word.
// The last word overlaps the one before it; both combinations below give
// the same pixel when applied twice to the same pixels, and the source
// never overlaps the destination.
template <class Combine>
void combine_pixels(const std::uint8_t* from, int count, std::uint8_t* to, Combine combine) {
  if (count < 8) {
    combine_short(from, count, to, combine);
    return;
  }
  // The last word is read before the others are written: read after them,
  // it would wait for their stores to settle.
  std::uint64_t last_laid, last_onto;
  std::memcpy(&last_laid, from + count - 8, 8);
  std::memcpy(&last_onto, to + count - 8, 8);
  for (int c = 0; c + 8 < count; c += 8) {
    std::uint64_t laid, onto;
    std::memcpy(&laid, from + c, 8);
    std::memcpy(&onto, to + c, 8);
    onto = combine(laid, onto);
    std::memcpy(to + c, &onto, 8);
  }
  last_onto = combine(last_laid, last_onto);
  std::memcpy(to + count - 8, &last_onto, 8);
}

void copy_pixels(const std::uint8_t* from, int count, std::uint8_t* to) {
  combine_pixels(from, count, to, [](auto laid, auto) { return laid; });
}

// An image keeps the attributes' four bits.
template <class Pixels>
Pixels or_four_bits(Pixels laid, Pixels onto) {
  constexpr auto four_bits_of_each_byte = static_cast<Pixels>(0x0F0F0F0F0F0F0F0F);
  return static_cast<Pixels>(onto | (laid & four_bits_of_each_byte));
}

void or_pixels(const std::uint8_t* from, int count, std::uint8_t* to) {
  combine_pixels(from, count, to, [](auto laid, auto onto) { return or_four_bits(laid, onto); });
}

bool overlap(int left, int top, int right, int bottom, int x, int y, int w, int h) {
  return x <= right && left <= x + w - 1 && y <= bottom && top <= y + h - 1;
}

}  // namespace

std::int64_t Screen::image_size(int w, int h) {
  return static_cast<std::int64_t>(header_bytes) + std::int64_t{h} * planes * bytes_per_plane(w);
}

void Screen::get_image(int x1, int y1, int x2, int y2, std::span<std::uint8_t> buffer) {
  int left = std::min(x1, x2), right = std::max(x1, x2), top = std::min(y1, y2), bottom = std::max(y1, y2);
  if (!rectangle_on_screen(left, top, right, bottom)) fail(ErrorCode::IllegalFunctionCall);
  int w = right - left + 1, h = bottom - top + 1;
  if (static_cast<std::int64_t>(buffer.size()) < image_size(w, h)) fail(ErrorCode::IllegalFunctionCall);
  write_word(buffer, 0, w);
  write_word(buffer, 2, h);
  const Screen& screen = *this;
  for (int r = 0; r < h; ++r) pack_row(screen.row(top + r) + left, w, &buffer[row_offset(w, r)]);
}

void Screen::put_image_or(int x, int y, std::span<const std::uint8_t> buffer) {
  if (buffer.size() < header_bytes) fail(ErrorCode::IllegalFunctionCall);
  int w = read_word(buffer, 0), h = read_word(buffer, 2);
  if (w == 0 || h == 0) {
    if (!rectangle_on_screen(x, y, x, y)) fail(ErrorCode::IllegalFunctionCall);
    return;
  }
  if (!rectangle_on_screen(x, y, x + w - 1, y + h - 1)) fail(ErrorCode::IllegalFunctionCall);
  if (static_cast<std::int64_t>(buffer.size()) < image_size(w, h)) fail(ErrorCode::IllegalFunctionCall);
  std::uint8_t* const target = rows(y, y + h - 1) + x;
  for (int r = 0; r < h; ++r) or_row(&buffer[row_offset(w, r)], w, target + r * width);
}

void Screen::get_and_put_image_or(int x1, int y1, int x2, int y2, std::size_t buffer_bytes, int x, int y) {
  const int left = std::min(x1, x2), right = std::max(x1, x2), top = std::min(y1, y2), bottom = std::max(y1, y2);
  if (!rectangle_on_screen(left, top, right, bottom)) fail(ErrorCode::IllegalFunctionCall);
  const int w = right - left + 1, h = bottom - top + 1;
  if (static_cast<std::int64_t>(buffer_bytes) < image_size(w, h)) fail(ErrorCode::IllegalFunctionCall);
  if (!rectangle_on_screen(x, y, x + w - 1, y + h - 1)) fail(ErrorCode::IllegalFunctionCall);
  const std::uint8_t* const source = std::as_const(*this).row(top) + left;
  std::uint8_t* const target = rows(y, y + h - 1) + x;
  // A patch is taken from the scratch corner and laid elsewhere: the
  // pixels can go straight across.
  if (!overlap(left, top, right, bottom, x, y, w, h)) {
    for (int r = 0; r < h; ++r) or_pixels(source + r * width, w, target + r * width);
    return;
  }
  // The whole rectangle is taken before the first pixel is laid down: the
  // two rectangles overlap. A patch's image fits on the stack.
  const std::size_t area = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  std::array<std::uint8_t, 4096> small;
  std::vector<std::uint8_t> large(area > small.size() ? area : 0);
  std::uint8_t* taken = area > small.size() ? large.data() : small.data();
  const auto width_bytes = static_cast<std::size_t>(w);
  for (int r = 0; r < h; ++r) copy_pixels(source + r * width, w, taken + static_cast<std::size_t>(r) * width_bytes);
  for (int r = 0; r < h; ++r) or_pixels(taken + static_cast<std::size_t>(r) * width_bytes, w, target + r * width);
}

}  // namespace kalmur
