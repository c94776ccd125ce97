// The animation writer, checked by decoding its output with giflib: the
// picture's size, the loop, the picture shown after each frame, the part
// of it each frame holds, the palette and time, and the kind a save tells
// a GIF by.
#include "platform/files/gif_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "tests/platform/files/gif_decode.h"

namespace kalmur::testing {
namespace {

std::vector<std::uint8_t> gif_of(GifAnimation& animation) {
  std::vector<std::uint8_t> bytes;
  animation.write([&](std::span<const std::uint8_t> chunk) { bytes.insert(bytes.end(), chunk.begin(), chunk.end()); });
  return bytes;
}

Screen patterned(int seed) {
  Screen screen;
  for (int y = 0; y < Screen::height; ++y) {
    for (int x = 0; x < Screen::width; ++x) screen.set_pixel(x, y, (x / (seed + 1) + y * seed) % 16);
  }
  return screen;
}

// The rows a frame should hold: the screen's, then the strip's first rows.
std::vector<std::uint8_t> rows_of(const Screen& screen, const Screen* strip = nullptr, int strip_rows = 0) {
  std::vector<std::uint8_t> rows(screen.pixels().begin(), screen.pixels().end());
  if (strip) rows.insert(rows.end(), strip->pixels().begin(), strip->pixels().begin() + strip_rows * Screen::width);
  return rows;
}

void expect_palette(const DecodedGifFrame& frame, const Screen& screen) {
  ASSERT_EQ(frame.palette.size(), 16u);
  for (std::size_t i = 0; i < 16; ++i) {
    const Rgb6& colour = screen.palette()[i];
    EXPECT_EQ(frame.palette[i].Red, component_to_8bit(colour.red)) << i;
    EXPECT_EQ(frame.palette[i].Green, component_to_8bit(colour.green)) << i;
    EXPECT_EQ(frame.palette[i].Blue, component_to_8bit(colour.blue)) << i;
  }
}

// What the picture should show after a frame: its rows, black below them
// down to the file's height.
std::vector<std::uint8_t> padded(std::vector<std::uint8_t> rows, int height) {
  rows.resize(static_cast<std::size_t>(height) * Screen::width, 0);
  return rows;
}

// Frames of three heights, the tallest in the middle, the last in other
// colours; each screen is changed after its frame is in, which the
// animation must not show, and a strip's rows below its caption never
// show. After each frame the picture shown is that frame's, black below
// it.
TEST(GifAnimation, ThePictureShownAfterEachFrameIsThatFrame) {
  Screen first = patterned(1), second = patterned(2), third = patterned(3);
  Screen tall_strip = patterned(4), short_strip = patterned(5);
  third.set_palette(2, 42 + 256 * 63 + 65536 * 21);
  const std::vector<std::uint8_t> expected[] = {rows_of(first), rows_of(second, &tall_strip, 40),
                                               rows_of(third, &short_strip, 12)};
  GifAnimation animation(37);
  animation.add_frame(first);
  first.clear();
  animation.add_frame(second, {.strip = &tall_strip, .strip_rows = 40, .texts = {}});
  second.clear();
  animation.add_frame(third, {.strip = &short_strip, .strip_rows = 12, .texts = {}});
  EXPECT_EQ(animation.frame_count(), 3);

  const std::optional<DecodedGif> gif = decode_gif(gif_of(animation));
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->version, "GIF89a");
  EXPECT_EQ(gif->width, 640);
  EXPECT_EQ(gif->height, 520);
  EXPECT_EQ(gif->bits_per_pixel, 4);
  EXPECT_TRUE(gif->loops_for_ever);
  ASSERT_EQ(gif->frames.size(), 3u);
  const std::vector<std::vector<std::uint8_t>> shown = shown_pictures(*gif);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(shown[i] == padded(expected[i], 520));
    EXPECT_EQ(gif->frames[i].delay_centiseconds, 37);
    EXPECT_EQ(gif->frames[i].own_palette, i == 2);
  }
  expect_palette(gif->frames[0], Screen());
  expect_palette(gif->frames[2], third);
}

// Each frame after the first holds only the rectangle where it differs
// from the frame before, black below a frame counting as its pixels; a
// frame in new colours is whole, and a frame like the one before holds
// one pixel.
TEST(GifAnimation, AFrameHoldsWhereItDiffersFromTheOneBefore) {
  Screen strip = patterned(3);
  Screen base = patterned(2);
  Screen two_pixels = base;
  two_pixels.set_pixel(100, 200, (base.pixels()[200 * 640 + 100] + 1) % 16);
  two_pixels.set_pixel(30, 210, (base.pixels()[210 * 640 + 30] + 1) % 16);
  Screen recoloured = two_pixels;
  recoloured.set_palette(5, 63);
  struct Case {
    const Screen* screen;
    int strip_rows;
    int left, top, width, height;
  };
  const Case cases[] = {
      {&base, 0, 0, 0, 640, 480},             // the first, whole
      {&two_pixels, 0, 30, 200, 71, 11},      // the two pixels' rectangle
      {&two_pixels, 0, 0, 0, 1, 1},           // nothing changed
      {&two_pixels, 20, 0, 480, 640, 20},     // the strip's rows, under the same screen
      {&two_pixels, 0, 0, 480, 640, 20},      // the strip gone: black where it was
      {&recoloured, 0, 0, 0, 640, 480},       // new colours
  };
  GifAnimation animation(50);
  for (const Case& c : cases) animation.add_frame(*c.screen, {.strip = &strip, .strip_rows = c.strip_rows, .texts = {}});
  const std::optional<DecodedGif> gif = decode_gif(gif_of(animation));
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->frames.size(), std::size(cases));
  const std::vector<std::vector<std::uint8_t>> shown = shown_pictures(*gif);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    const DecodedGifFrame& frame = gif->frames[i];
    EXPECT_EQ(frame.left, c.left);
    EXPECT_EQ(frame.top, c.top);
    EXPECT_EQ(frame.width, c.width);
    EXPECT_EQ(frame.height, c.height);
    EXPECT_TRUE(shown[i] == padded(rows_of(*c.screen, &strip, c.strip_rows), 500));
  }
}

TEST(GifFileKind, ToldByTheSignature) {
  struct Case {
    std::string_view head;
    bool is_gif;
  };
  const Case cases[] = {{"GIF89a", true}, {"GIF87a", true}, {"GIF88a", false}, {"gif89a", false},
                        {"GIF8", false},  {"\x89PNG\r\n", false}};
  for (const Case& c : cases) {
    const std::string_view head = c.head.substr(0, gif_file_kind.head_bytes);
    EXPECT_EQ(gif_file_kind.is_one(head), c.is_gif) << c.head;
  }
}

}  // namespace
}  // namespace kalmur::testing
