// The animation writer, checked by decoding its output with giflib: the
// picture's size, the loop, each frame's pixels, palette, time and
// disposal, and the kind a save tells a GIF by.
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

// Frames of three heights, the tallest in the middle, the last in other
// colours; each screen is changed after its frame is in, which the frame
// must not show, and a strip's rows below its caption never show.
TEST(GifAnimation, EachFrameDecodesToItsPictureInALoopingGif) {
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
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const DecodedGifFrame& frame = gif->frames[i];
    EXPECT_EQ(frame.left, 0);
    EXPECT_EQ(frame.top, 0);
    EXPECT_EQ(frame.width, 640);
    EXPECT_EQ(static_cast<std::size_t>(frame.width * frame.height), expected[i].size());
    EXPECT_TRUE(frame.pixels == expected[i]);
    EXPECT_EQ(frame.delay_centiseconds, 37);
    EXPECT_EQ(frame.disposal, DISPOSE_BACKGROUND);
    EXPECT_EQ(frame.own_palette, i == 2);
  }
  expect_palette(gif->frames[0], Screen());
  expect_palette(gif->frames[2], third);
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
