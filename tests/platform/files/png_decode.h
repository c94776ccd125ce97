// Decodes a PNG in memory with libpng, for tests that compare pixels and
// palette values rather than bytes.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace kalmur::testing {

// Filled by read_into: the header values, the palette if the file has one, each text chunk read
// with the header as a key and text pair, and width times height pixel bytes in row order.
struct DecodedPng {
  std::uint32_t width = 0, height = 0;
  int bit_depth = 0, colour_type = 0;
  std::vector<png_color> palette;
  std::vector<std::uint8_t> pixels;  // one palette index a pixel, row by row
  std::vector<std::pair<std::string, std::string>> texts;  // the text chunks before the pixels
};

namespace png_decode_detail {

// The in-memory bytes libpng reads from, and how many it has taken so far; position only grows.
struct Reader {
  std::span<const std::uint8_t> bytes;
  std::size_t position = 0;
};

// libpng's read callback: it copies the next length bytes and moves on. A request past the end
// calls png_error, which jumps back to the setjmp in read_into; with 10 bytes, position 8 and
// length 4, 12 > 10 fails.
inline void read_from_memory(png_structp png, png_bytep into, png_size_t length) {
  auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
  if (reader->position + length > reader->bytes.size()) png_error(png, "PNG cut short");
  std::memcpy(into, reader->bytes.data() + reader->position, length);
  reader->position += length;
}

inline bool read_into(png_structp png, png_infop info, DecodedPng& out) {
  // Every libpng error, including a file cut short, lands here with a nonzero value, so the read
  // gives up and reports false; it must be set before the first libpng read call.
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  out.bit_depth = png_get_bit_depth(png, info);
  out.colour_type = png_get_color_type(png, info);
  png_textp texts = nullptr;
  const int text_count = png_get_text(png, info, &texts, nullptr);
  // The text is built from text_length, so its bytes are copied up to that length and not up to a
  // terminating zero.
  for (int i = 0; i < text_count; ++i) out.texts.emplace_back(texts[i].key, std::string(texts[i].text, texts[i].text_length));
  png_colorp colours = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &colours, &count) != 0) out.palette.assign(colours, colours + count);
  // Must come before png_read_update_info so that rows of 1, 2 or 4 bits a pixel widen to one byte
  // a pixel; a 4-bit row of 640 pixels becomes 640 bytes instead of 320.
  png_set_packing(png);  // one byte a pixel
  png_read_update_info(png, info);
  // The product is taken in size_t, so width times height is not limited to 32 bits.
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  for (std::uint32_t y = 0; y < out.height; ++y) png_read_row(png, &out.pixels[y * out.width], nullptr);
  // Reads the chunks after the pixels through IEND, so a file cut short after its image data still
  // fails.
  png_read_end(png, nullptr);
  return true;
}

}  // namespace png_decode_detail

// Nothing when the bytes are no PNG libpng can read.
inline std::optional<DecodedPng> decode_png(std::span<const std::uint8_t> bytes) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_decode_detail::Reader reader{bytes};
  png_set_read_fn(png, &reader, png_decode_detail::read_from_memory);
  DecodedPng decoded;
  bool read = png_decode_detail::read_into(png, info, decoded);
  // Runs on both outcomes, since an error jumps back only into read_into and not out of this
  // function.
  png_destroy_read_struct(&png, &info, nullptr);
  if (!read) return std::nullopt;
  return decoded;
}

// Reads the whole file in 64 KB pieces; a file that cannot be opened gives an empty vector, which
// decode_png then rejects.
inline std::vector<std::uint8_t> file_bytes(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    std::uint8_t buffer[65536];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
      bytes.insert(bytes.end(), buffer, buffer + count);
    }
    std::fclose(file);
  }
  return bytes;
}

}  // namespace kalmur::testing
