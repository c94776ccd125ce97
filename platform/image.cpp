// Screen images: a rectangle copied into the caller's buffer (image get) and
// laid back onto the screen combined by OR (image put). The buffer holds the
// width and height, then for each row four bit planes, one per bit of the
// attribute, eight pixels a byte with the leftmost in the top bit.
#include <algorithm>
#include <cstdint>

#include "platform/failure.h"
#include "platform/screen.h"

namespace kalmur {
namespace {

constexpr int planes = 4;
constexpr std::size_t header_bytes = 4;

int bytes_per_plane(int w) { return (w + 7) / 8; }

bool on_screen(int left, int top, int right, int bottom) {
  return left >= 0 && top >= 0 && right < Screen::width && bottom < Screen::height && left <= right &&
         top <= bottom;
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

// One screen row of w pixels into its four planes.
void pack_row(const std::uint8_t* pixels, int w, std::uint8_t* planes_out) {
  int plane_bytes = bytes_per_plane(w);
  std::fill(planes_out, planes_out + planes * plane_bytes, std::uint8_t{0});
  for (int i = 0; i < w; ++i) {
    std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> (i % 8));
    for (int k = 0; k < planes; ++k) {
      if (pixels[i] & (1 << k)) planes_out[k * plane_bytes + i / 8] |= mask;
    }
  }
}

// The four planes of one image row, ORed into w screen pixels.
void or_row(const std::uint8_t* planes_in, int w, std::uint8_t* pixels) {
  int plane_bytes = bytes_per_plane(w);
  for (int i = 0; i < w; ++i) {
    int shift = 7 - i % 8;
    for (int k = 0; k < planes; ++k) {
      pixels[i] |= static_cast<std::uint8_t>(((planes_in[k * plane_bytes + i / 8] >> shift) & 1) << k);
    }
  }
}

}  // namespace

std::int64_t Screen::image_size(int w, int h) {
  return static_cast<std::int64_t>(header_bytes) + std::int64_t{h} * planes * bytes_per_plane(w);
}

void Screen::get_image(int x1, int y1, int x2, int y2, std::span<std::uint8_t> buffer) {
  int left = std::min(x1, x2), right = std::max(x1, x2), top = std::min(y1, y2), bottom = std::max(y1, y2);
  if (!on_screen(left, top, right, bottom)) fail(ErrorCode::IllegalFunctionCall);
  int w = right - left + 1, h = bottom - top + 1;
  if (static_cast<std::int64_t>(buffer.size()) < image_size(w, h)) fail(ErrorCode::IllegalFunctionCall);
  write_word(buffer, 0, w);
  write_word(buffer, 2, h);
  for (int r = 0; r < h; ++r) pack_row(row(top + r) + left, w, &buffer[row_offset(w, r)]);
}

void Screen::put_image_or(int x, int y, std::span<const std::uint8_t> buffer) {
  if (buffer.size() < header_bytes) fail(ErrorCode::IllegalFunctionCall);
  int w = read_word(buffer, 0), h = read_word(buffer, 2);
  if (w == 0 || h == 0) {
    if (!on_screen(x, y, x, y)) fail(ErrorCode::IllegalFunctionCall);
    return;
  }
  if (!on_screen(x, y, x + w - 1, y + h - 1)) fail(ErrorCode::IllegalFunctionCall);
  if (static_cast<std::int64_t>(buffer.size()) < image_size(w, h)) fail(ErrorCode::IllegalFunctionCall);
  for (int r = 0; r < h; ++r) or_row(&buffer[row_offset(w, r)], w, row(y + r) + x);
}

}  // namespace kalmur
