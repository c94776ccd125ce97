// Screen images: the buffer size and layout, the checks that end a run with
// "Illegal function call", and a get and put round trip combining by OR.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/raster/screen.h"
#include "tests/platform/raster/screen_picture.h"
#include "tests/support/test_run.h"

namespace kalmur {
namespace {

using testing::error_of;
using testing::Picture;
using testing::region;
using testing::stamp;

// Each row holds ceil(w / 8) bytes for each of four planes after a four-byte header: 9 x 2 gives 2
// bytes x 4 planes x 2 rows + 4 = 20, and 640 x 480 gives 80 x 4 x 480 + 4 = 153604.
TEST(ScreenImage, SizeIsTheHeaderAndFourPlanesARow) {
  struct Case { int w, h; std::int64_t bytes; };
  for (Case c : {Case{1, 1, 8}, {8, 1, 8}, {9, 2, 20}, {15, 16, 132}, {16, 3, 28}, {640, 480, 153604}}) {
    EXPECT_EQ(Screen::image_size(c.w, c.h), c.bytes) << c.w << " x " << c.h;
  }
}

TEST(ScreenImage, GetWritesTheSizeThenFourBitPlanesPerRow) {
  Screen screen;
  stamp(screen, 100, 50, {"#248f...3", ".......5."});
  // Width and height come first as two bytes each, low byte first; then each row gives planes 0 to
  // 3, the leftmost pixel in a byte's top bit. The 15 at column 4 sets 0x08 in all four planes,
  // and the 3 at column 8 sets 0x80 in the second byte of planes 0 and 1 only.
  const std::vector<std::uint8_t> expected = {
      9,    0, 2,    0,                                      // w, h
      0x88, 0x80, 0x48, 0x80, 0x28, 0x00, 0x18, 0x00,        // row 0: planes 0 to 3
      0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,        // row 1
  };
  // Any two opposite corners name the same rectangle.
  struct Case { int x1, y1, x2, y2; };
  for (Case c : {Case{100, 50, 108, 51}, {108, 51, 100, 50}, {100, 51, 108, 50}}) {
    // Filling with 0xAA first shows that every byte, the zero bytes too, is written by the get.
    std::vector<std::uint8_t> buffer(20, 0xAA);
    screen.get_image(c.x1, c.y1, c.x2, c.y2, buffer);
    EXPECT_EQ(buffer, expected) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
  }
}

TEST(ScreenImage, GetNeedsTheRectangleOnTheScreenAndRoomInTheBuffer) {
  Screen screen;
  std::vector<std::uint8_t> buffer(200);
  struct Case { int x1, y1, x2, y2; std::size_t buffer_bytes; bool fails; };
  // The last screen column and row are 639 and 479, so a rectangle reaching 640 or 480, or
  // starting at -1, fails whatever the buffer's size.
  const Case cases[] = {
      {0, 0, 14, 15, 132, false},    {0, 0, 14, 15, 131, true},  // 15 x 16: exactly fitting, one byte short
      {625, 464, 639, 479, 132, false}, {626, 464, 640, 479, 200, true}, {-1, 0, 13, 15, 200, true},
      {0, -1, 14, 14, 200, true},    {0, 465, 14, 480, 200, true},
  };
  for (const Case& c : cases) {
    // The span is cut to buffer_bytes, so the check sees that length and not the vector's 200
    // bytes.
    auto error = error_of([&] { screen.get_image(c.x1, c.y1, c.x2, c.y2, std::span(buffer).first(c.buffer_bytes)); });
    EXPECT_EQ(error, c.fails ? std::optional(ErrorCode::IllegalFunctionCall) : std::nullopt)
        << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2 << " into " << c.buffer_bytes;
  }
}

TEST(ScreenImage, PutOrsTheImageOntoThePicture) {
  std::mt19937 random(9);
  std::uniform_int_distribution<int> attribute(0, 15);
  Screen screen;
  const int w = 13, h = 5;
  // The attributes are kept here as well as on the screen so the expected OR can be worked out
  // after the put has changed the target.
  int image[h][w], beneath[h][w];
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      image[y][x] = attribute(random);
      beneath[y][x] = attribute(random);
      screen.set_pixel(20 + x, 30 + y, image[y][x]);
      screen.set_pixel(300 + x, 200 + y, beneath[y][x]);
    }
  }
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(Screen::image_size(w, h)));
  screen.get_image(20, 30, 20 + w - 1, 30 + h - 1, buffer);
  screen.put_image_or(300, 200, buffer);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      EXPECT_EQ(screen.read_pixel(300 + x, 200 + y), image[y][x] | beneath[y][x]) << x << "," << y;
    }
  }
  // The put stays within its rectangle.
  EXPECT_EQ(region(screen, 299, 199, w + 2, 1), Picture(1, std::string(w + 2, '.')));
  EXPECT_EQ(region(screen, 299, 200 + h, w + 2, 1), Picture(1, std::string(w + 2, '.')));
  EXPECT_EQ(region(screen, 299, 200, 1, h), Picture(h, "."));
  EXPECT_EQ(region(screen, 300 + w, 200, 1, h), Picture(h, "."));
}

TEST(ScreenImage, PutNeedsTheImageWhollyOnTheScreen) {
  Screen screen;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(Screen::image_size(10, 4)));
  screen.get_image(0, 0, 9, 3, buffer);
  struct Case { int x, y; std::size_t buffer_bytes; bool fails; };
  // A 10 x 4 image at 630,476 ends on the last pixel, 639,479; one column or row further and the
  // put fails. The buffer must hold at least the size its header gives, and at least the four
  // header bytes.
  const Case cases[] = {
      {0, 0, buffer.size(), false},   {630, 476, buffer.size(), false}, {631, 476, buffer.size(), true},
      {630, 477, buffer.size(), true}, {-1, 0, buffer.size(), true},    {0, -1, buffer.size(), true},
      {0, 0, buffer.size() - 1, true},  // shorter than its own size says
      {0, 0, 3, true},                  // not even the size
  };
  for (const Case& c : cases) {
    auto error = error_of([&] { screen.put_image_or(c.x, c.y, std::span(buffer).first(c.buffer_bytes)); });
    EXPECT_EQ(error, c.fails ? std::optional(ErrorCode::IllegalFunctionCall) : std::nullopt)
        << c.x << "," << c.y << " from " << c.buffer_bytes;
  }
}

}  // namespace
}  // namespace kalmur

namespace kalmur {
namespace {

// The get and put in one step against the two operations: on screens of
// every attribute, for rectangles of every size and place, overlapping
// their destination or not, fitting the buffer and the screen or not.
TEST(ScreenImage, GetAndPutInOneStepActsAsTheGetThenThePut) {
  std::mt19937 random(4711);
  auto any = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  Screen start;
  for (int y = 0; y < Screen::height; ++y) {
    for (int x = 0; x < Screen::width; ++x) start.row(y)[x] = static_cast<std::uint8_t>(any(0, 15));
  }
  int failures = 0;
  for (int k = 0; k < 3000; ++k) {
    // Corners and destination range five pixels past each edge, so the get, the put or both can
    // fall off the screen.
    const int x1 = any(-5, 645), y1 = any(-5, 485);
    const int x2 = x1 + any(-90, 90), y2 = y1 + any(-40, 40);
    const int x = any(-5, 645), y = any(-5, 485);
    // Rectangles here are at most 91 x 81 pixels, 3892 bytes, so odd trials always have room and
    // fail only off the screen, while the 4 to 400 bytes of even trials are often too short.
    const std::size_t buffer_bytes = k % 2 ? 20164 : static_cast<std::size_t>(any(4, 400));
    Screen two_steps = start, one_step = start;
    std::vector<std::uint8_t> buffer(buffer_bytes);
    // Both steps run inside one error_of, so the pair gives a single outcome to set against the
    // one-step call's.
    const auto error = error_of([&] {
      two_steps.get_image(x1, y1, x2, y2, buffer);
      two_steps.put_image_or(x, y, buffer);
    });
    EXPECT_EQ(error_of([&] { one_step.get_and_put_image_or(x1, y1, x2, y2, buffer_bytes, x, y); }), error) << k;
    // The pixels must match after failures too, so whatever the two steps changed before failing,
    // the one step must change alike.
    ASSERT_TRUE(one_step.pixels() == two_steps.pixels()) << k;
    failures += error.has_value();
  }
  // Between a tenth and nine tenths of the 3000 trials must fail, so both the failing and the
  // passing paths are well exercised.
  EXPECT_GT(failures, 300);
  EXPECT_LT(failures, 2700);
}

}  // namespace
}  // namespace kalmur
