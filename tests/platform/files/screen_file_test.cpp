// The PNG writer, checked by decoding its output with libpng: the size,
// the depth and type, the palette values and every pixel.
#include "platform/files/screen_file.h"
#include "tests/support/png_with_libpng.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <stdexcept>

#include "tests/platform/files/png_decode.h"

namespace kalmur::testing {
namespace {

std::vector<std::uint8_t> png_of(const Screen& screen) {
  std::vector<std::uint8_t> bytes;
  write_png(screen, [&](std::span<const std::uint8_t> chunk) { bytes.insert(bytes.end(), chunk.begin(), chunk.end()); });
  return bytes;
}

// c x 255 / 63 rounded to nearest, for all 64 values; copying the top bits
// into the bottom ones differs at 11 (44, not 45) and at 52 (211, not 210).
TEST(ComponentTo8Bit, RoundsToNearest) {
  EXPECT_EQ(component_to_8bit(11), 45);
  EXPECT_EQ(component_to_8bit(52), 210);
  for (int component = 0; component < 64; ++component) {
    const long expected = std::lround(component * 255.0 / 63.0);
    EXPECT_EQ(component_to_8bit(static_cast<std::uint8_t>(component)), expected) << component;
  }
}

TEST(WritePng, RoundTripsPixelsAndPalette) {
  Screen screen;
  for (int y = 0; y < Screen::height; ++y) {
    for (int x = 0; x < Screen::width; ++x) screen.set_pixel(x, y, (x / 3 + y * 7) % 16);
  }
  screen.set_palette(1, 42 + 256 * 63 + 65536 * 21);
  screen.set_palette(14, 63 * 65536);
  std::optional<DecodedPng> png = decode_png(png_of(screen));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 640u);
  EXPECT_EQ(png->height, 480u);
  EXPECT_EQ(png->colour_type, PNG_COLOR_TYPE_PALETTE);
  EXPECT_TRUE(png->bit_depth == 4 || png->bit_depth == 8);
  ASSERT_EQ(png->palette.size(), 16u);
  EXPECT_EQ(png->palette[1].red, 170);
  EXPECT_EQ(png->palette[1].green, 255);
  EXPECT_EQ(png->palette[1].blue, 85);
  EXPECT_EQ(png->palette[14].red, 0);
  EXPECT_EQ(png->palette[14].blue, 255);
  for (int i = 0; i < 16; ++i) {
    const Rgb6& colour = screen.palette()[i];
    EXPECT_EQ(png->palette[i].red, std::lround(colour.red * 255.0 / 63.0)) << i;
    EXPECT_EQ(png->palette[i].green, std::lround(colour.green * 255.0 / 63.0)) << i;
    EXPECT_EQ(png->palette[i].blue, std::lround(colour.blue * 255.0 / 63.0)) << i;
  }
  ASSERT_EQ(png->pixels.size(), screen.pixels().size());
  EXPECT_TRUE(std::equal(png->pixels.begin(), png->pixels.end(), screen.pixels().begin()));
}

// A picture put together from screens comes out as wide and as tall as it
// is, every pixel and the palette as they are, an odd width's last pixel
// too; one screen alone put together is the screen's own PNG, byte for
// byte.
TEST(WritePng, APictureOfScreensPutTogetherDecodesToItsPixels) {
  Screen screen;
  for (int y = 0; y < Screen::height; ++y) {
    for (int x = 0; x < Screen::width; ++x) screen.set_pixel(x, y, (x / 3 + y * 7) % 16);
  }
  screen.set_palette(5, 63 + 256 * 10);
  ComposedImage image(2 * Screen::width + 1, 7, screen.palette());
  image.place(screen, 7, 1, 0);
  image.place(screen, 3, Screen::width + 1, 4);
  std::vector<std::uint8_t> bytes;
  write_png(image, [&](std::span<const std::uint8_t> chunk) { bytes.insert(bytes.end(), chunk.begin(), chunk.end()); },
            std::vector<PngText>{{"File A", "a.pat"}});
  std::optional<DecodedPng> png = decode_png(bytes);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 1281u);
  EXPECT_EQ(png->height, 7u);
  ASSERT_EQ(png->palette.size(), 16u);
  EXPECT_EQ(png->palette[5].red, 255);
  EXPECT_EQ(png->palette[5].green, 40);
  ASSERT_EQ(png->texts.size(), 1u);
  EXPECT_EQ(png->texts[0].first, "File A");
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < image.width(); ++x) {
      ASSERT_EQ(png->pixels[static_cast<std::size_t>(y * image.width() + x)], image.pixel(x, y)) << x << "," << y;
    }
  }
  EXPECT_EQ(image.pixel(Screen::width, 0), screen.read_pixel(Screen::width - 1, 0));
  EXPECT_EQ(image.pixel(2 * Screen::width, 6), screen.read_pixel(Screen::width - 1, 2));

  ComposedImage alone(Screen::width, Screen::height, screen.palette());
  alone.place(screen, Screen::height, 0, 0);
  std::vector<std::uint8_t> alone_bytes;
  write_png(alone, [&](std::span<const std::uint8_t> chunk) {
    alone_bytes.insert(alone_bytes.end(), chunk.begin(), chunk.end());
  });
  EXPECT_EQ(alone_bytes, png_of(screen));
}

std::vector<std::uint8_t> png_with_libpng_of(const Screen& screen) {
  std::vector<std::uint8_t> bytes;
  write_png_with_libpng(screen, [&](std::span<const std::uint8_t> chunk) { bytes.insert(bytes.end(), chunk.begin(), chunk.end()); });
  return bytes;
}

struct Chunk {
  std::string type;
  std::vector<std::uint8_t> data;
};

// The chunks after the signature, as they stand; a checksum that does not
// match its chunk is a fault of the test's own.
std::vector<Chunk> chunks_of(const std::vector<std::uint8_t>& png) {
  auto u32_at = [&](std::size_t at) {
    return std::uint32_t{png[at]} << 24 | std::uint32_t{png[at + 1]} << 16 | std::uint32_t{png[at + 2]} << 8 | png[at + 3];
  };
  std::vector<Chunk> chunks;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = u32_at(at);
    if (at + 12 + length > png.size()) throw std::runtime_error("a chunk runs past the end");
    const auto* type = reinterpret_cast<const char*>(&png[at + 4]);
    chunks.push_back({std::string(type, 4), std::vector<std::uint8_t>(&png[at + 8], &png[at + 8 + length])});
    if (u32_at(at + 8 + length) != crc32(0, &png[at + 4], 4 + length)) throw std::runtime_error("a chunk's CRC is wrong");
    at += 12 + length;
  }
  return chunks;
}

// The compressor is the program's own choice, so the file is held to what
// libpng writes with the same settings chunk by chunk, not byte by byte:
// the same header and palette, IDAT chunks of 8192 bytes but the last,
// every pixel decoded back, and the size at most a tenth over. Screens
// that compress to nothing, to one IDAT chunk or to many (noise), with
// runs, text-like blocks and random palettes.
TEST(WritePng, DecodesToTheScreenInTheChunksLibpngWrites) {
  std::mt19937 random(3);
  auto fill = [&](Screen& screen, auto pixel_at) {
    for (int y = 0; y < Screen::height; ++y) {
      for (int x = 0; x < Screen::width; ++x) screen.set_pixel(x, y, pixel_at(x, y) & 15);
    }
  };
  struct Case { const char* name; std::function<int(int, int)> pixel_at; };
  const Case cases[] = {
      {"blank", [](int, int) { return 0; }},
      {"all white", [](int, int) { return 15; }},
      {"noise", [&](int, int) { return static_cast<int>(random()); }},
      {"sparse dots", [&](int, int) { return random() % 97 == 0 ? 14 : 1; }},
      {"runs", [&](int x, int y) { return (x / (1 + y % 23) + y / 5) % 3 == 0 ? 3 : 6; }},
      {"noise below a blank top", [&](int, int y) { return y < 300 ? 0 : static_cast<int>(random()); }},
      {"cells", [&](int x, int y) { return ((x / 8 * 7 + y / 16 * 13) % 5 == 0) ? ((x ^ y) & 1) * 15 : 0; }},
  };
  for (const Case& c : cases) {
    for (int palette_round = 0; palette_round < 2; ++palette_round) {
      SCOPED_TRACE(std::string(c.name) + (palette_round ? ", random palette" : ""));
      Screen screen;
      fill(screen, c.pixel_at);
      if (palette_round) {
        for (int i = 0; i < 16; ++i) screen.set_palette(i, static_cast<std::int32_t>(random() % 64 + 256 * (random() % 64) + 65536 * (random() % 64)));
      }
      const std::vector<std::uint8_t> expected = png_with_libpng_of(screen);
      const std::vector<std::uint8_t> written = png_of(screen);
      ASSERT_TRUE(std::equal(expected.begin(), expected.begin() + 8, written.begin())) << "the signature";
      const std::vector<Chunk> expected_chunks = chunks_of(expected), written_chunks = chunks_of(written);
      ASSERT_GE(written_chunks.size(), 4u);
      for (std::size_t i : {0u, 1u}) {
        EXPECT_EQ(written_chunks[i].type, expected_chunks[i].type);
        EXPECT_TRUE(written_chunks[i].data == expected_chunks[i].data) << written_chunks[i].type;
      }
      for (std::size_t i = 2; i + 1 < written_chunks.size(); ++i) {
        EXPECT_EQ(written_chunks[i].type, "IDAT") << i;
        if (i + 2 < written_chunks.size()) {
          EXPECT_EQ(written_chunks[i].data.size(), 8192u) << i;
        }
      }
      EXPECT_EQ(written_chunks.back().type, "IEND");
      EXPECT_TRUE(written_chunks.back().data.empty());
      EXPECT_LE(written.size(), expected.size() + expected.size() / 10);

      const std::optional<DecodedPng> png = decode_png(written);
      ASSERT_TRUE(png);
      EXPECT_EQ(png->bit_depth, 4);
      EXPECT_TRUE(png->pixels == std::vector<std::uint8_t>(screen.pixels().begin(), screen.pixels().end()));
    }
  }
}

// A strip under the screen makes the image taller; text chunks go between
// the palette and the pixels. The chunks before the pixels as libpng
// writes them, and neither touches the screen's own rows.
TEST(WritePng, AStripAndTextChunksComeAsLibpngWritesThem) {
  Screen screen, strip;
  for (int y = 0; y < Screen::height; ++y) {
    for (int x = 0; x < Screen::width; ++x) {
      screen.set_pixel(x, y, (x * 3 + y) % 16);
      strip.set_pixel(x, y, (x + 5 * y) % 7);
    }
  }
  struct Case { const char* name; int strip_rows; std::vector<PngText> texts; };
  const Case cases[] = {
      {"texts only", 0, {{"File", "yagi.pat"}, {"Comment", "peak 0.00 dB\nwidth 62.1 deg"}}},
      {"strip only", 37, {}},
      {"both, a whole screen of strip", 480, {{"Title", "Yagi at 28.5 MHz"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PngExtras extras{&strip, c.strip_rows, c.texts};
    std::vector<std::uint8_t> written, expected;
    write_png(screen, [&](std::span<const std::uint8_t> bytes) { written.insert(written.end(), bytes.begin(), bytes.end()); }, extras);
    write_png_with_libpng(screen, [&](std::span<const std::uint8_t> bytes) { expected.insert(expected.end(), bytes.begin(), bytes.end()); }, extras);
    const std::vector<Chunk> expected_chunks = chunks_of(expected), written_chunks = chunks_of(written);
    const std::size_t before_pixels = 2 + c.texts.size();
    ASSERT_GT(written_chunks.size(), before_pixels);
    for (std::size_t i = 0; i < before_pixels; ++i) {
      EXPECT_EQ(written_chunks[i].type, expected_chunks[i].type) << i;
      EXPECT_TRUE(written_chunks[i].data == expected_chunks[i].data) << written_chunks[i].type;
    }
    EXPECT_EQ(written_chunks[before_pixels].type, "IDAT");
    std::optional<DecodedPng> png = decode_png(written);
    ASSERT_TRUE(png);
    ASSERT_EQ(png->height, static_cast<std::uint32_t>(480 + c.strip_rows));
    EXPECT_TRUE(std::equal(screen.pixels().begin(), screen.pixels().end(), png->pixels.begin()));
    EXPECT_TRUE(std::equal(png->pixels.begin() + 640 * 480, png->pixels.end(), strip.pixels().begin()));
    ASSERT_EQ(png->texts.size(), c.texts.size());
    for (std::size_t i = 0; i < c.texts.size(); ++i) {
      EXPECT_EQ(png->texts[i].first, c.texts[i].keyword);
      EXPECT_EQ(png->texts[i].second, c.texts[i].text);
    }
  }
}

// A workspace kept from picture to picture holds what the one before
// wrote: each picture still comes out as a fresh workspace writes it,
// whether it is larger, smaller or as large as the one before.
TEST(WritePng, AKeptWorkspaceWritesWhatAFreshOneWrites) {
  std::mt19937 random(5);
  Screen noise, blank, strip;
  for (int y = 0; y < Screen::height; ++y) {
    for (int x = 0; x < Screen::width; ++x) {
      noise.set_pixel(x, y, static_cast<int>(random() % 16));
      strip.set_pixel(x, y, (x + y) % 3);
    }
  }
  struct Case { const char* name; const Screen& screen; PngExtras extras; };
  const Case cases[] = {
      {"noise with a whole screen of strip", noise, {&strip, 480, {{"File", "a.pat"}}}},
      {"blank, smaller", blank, {}},
      {"noise again, no strip", noise, {nullptr, 0, {{"Title", "b"}}}},
      {"blank with a strip, larger", blank, {&strip, 200, {}}},
  };
  PngWorkspace kept;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> written, fresh;
    const auto into = [](std::vector<std::uint8_t>& bytes) {
      return [&bytes](std::span<const std::uint8_t> chunk) { bytes.insert(bytes.end(), chunk.begin(), chunk.end()); };
    };
    write_png(c.screen, into(written), c.extras, kept);
    write_png(c.screen, into(fresh), c.extras);
    EXPECT_TRUE(written == fresh);
    const std::optional<DecodedPng> png = decode_png(written);
    ASSERT_TRUE(png);
    EXPECT_TRUE(std::equal(c.screen.pixels().begin(), c.screen.pixels().end(), png->pixels.begin()));
  }
}

TEST(WritePng, AFailingSinkPassesItsErrorOn) {
  Screen screen;
  EXPECT_THROW(write_png(screen, [](std::span<const std::uint8_t>) { throw std::runtime_error("disk full"); }),
               std::runtime_error);
}

class ScreenFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per test and process: ctest runs the tests side by side.
    folder = std::filesystem::path(::testing::TempDir()) /
             ("screen_file_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
              "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  ScreenFile::Notice recorder() {
    return [this](std::string_view line) { notices.emplace_back(line); };
  }
  std::filesystem::path folder;
  std::vector<std::string> notices;
};

TEST_F(ScreenFileTest, SavesTheScreenAndTellsWhereOnce) {
  std::string path = (folder / "k.png").string();
  ScreenFile file(path, recorder());
  Screen screen;
  file.save(screen);  // the prompt's save tells nothing
  EXPECT_TRUE(notices.empty());
  screen.set_pixel(10, 20, 9);
  file.save(screen, ScreenFile::Announce::Picture);
  screen.set_pixel(11, 20, 5);
  file.save(screen, ScreenFile::Announce::Screen);
  std::optional<DecodedPng> png = decode_png(file_bytes(path));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->pixels[20 * 640 + 10], 9);
  EXPECT_EQ(png->pixels[20 * 640 + 11], 5);
  EXPECT_EQ(notices, std::vector<std::string>{"picture saved to " + path});
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "a temporary file was left";
}

TEST_F(ScreenFileTest, AFailureIsToldOnceForEachNewReasonAndTheLastSaveKnowsIt) {
  std::string path = (folder / "missing" / "k.png").string();
  ScreenFile file(path, recorder());
  Screen screen;
  file.save(screen);
  file.save(screen);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].rfind("cannot save the screen to " + path + ": ", 0), 0u) << notices[0];
  EXPECT_TRUE(file.last_save_failed());

  std::filesystem::create_directories(folder / "missing" / "k.png");
  file.save(screen);
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[1], "cannot save the screen to " + path + ": it is a folder");

  std::filesystem::remove(folder / "missing" / "k.png");
  file.save(screen, ScreenFile::Announce::Screen);
  EXPECT_FALSE(file.last_save_failed());
  EXPECT_EQ(notices.back(), "screen saved to " + path);
}

// Once a caption is set, every save writes the captioned picture, not the
// screen as it stands (the report drawn over it since), and the texts go
// with each save.
TEST_F(ScreenFileTest, ACaptionReplacesTheScreenInEverySaveAfterIt) {
  std::string path = (folder / "k.png").string();
  ScreenFile file(path, recorder());
  file.set_texts({{"File", "k.pat"}});
  Screen picture, strip;
  picture.set_pixel(1, 1, 14);
  strip.set_pixel(3, 2, 15);
  file.set_caption(picture, strip, 20);
  Screen report = picture;
  report.set_pixel(1, 1, 7);
  file.save(report, ScreenFile::Announce::Picture);
  std::optional<DecodedPng> png = decode_png(file_bytes(path));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->height, 500u);
  EXPECT_EQ(png->pixels[1 * 640 + 1], 14);
  EXPECT_EQ(png->pixels[482 * 640 + 3], 15);
  EXPECT_EQ(png->texts, (std::vector<std::pair<std::string, std::string>>{{"File", "k.pat"}}));
}

// A file that takes frames hands each save's picture, caption and all,
// to its sink, and writes no file.
TEST_F(ScreenFileTest, FramesGoToTheSinkWithTheirCaption) {
  int frames = 0;
  ScreenFile file = ScreenFile::frames_to([&](const Screen& picture, const PngExtras& extras) {
    ++frames;
    EXPECT_EQ(picture.pixels()[1 * 640 + 1], 14);
    ASSERT_NE(extras.strip, nullptr);
    EXPECT_EQ(extras.strip_rows, 20);
    EXPECT_EQ(extras.strip->pixels()[2 * 640 + 3], 15);
  });
  EXPECT_TRUE(file.saves());
  EXPECT_FALSE(file.path());
  Screen picture, strip;
  picture.set_pixel(1, 1, 14);
  strip.set_pixel(3, 2, 15);
  file.set_caption(picture, strip, 20);
  file.save(Screen(), ScreenFile::Announce::Picture);
  EXPECT_EQ(frames, 1);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(ScreenFileTest, WithoutAPathNothingIsWritten) {
  ScreenFile file(std::nullopt, recorder());
  file.save(Screen());
  EXPECT_TRUE(notices.empty());
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

}  // namespace
}  // namespace kalmur::testing
