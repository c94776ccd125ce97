// The PNG written by libpng, with the settings of the screen files: 4 bits
// a pixel, palette type, rows unfiltered, the fastest compression level.
#include <png.h>

#include <array>
#include <exception>
#include <new>
#include <span>
#include <stdexcept>
#include <vector>

#include "tests/support/png_with_libpng.h"

namespace kalmur {

namespace {

constexpr int bits_per_pixel = 4;
// Two 4-bit pixels share a byte, so a row of Screen::width pixels packs into half as many bytes.
constexpr std::size_t packed_row_bytes = Screen::width / 2;
constexpr int fastest_compression = 1;

// Two pixels a byte, the left one in the high half.
// The screen's rows, then the strip's.
std::vector<std::uint8_t> packed_pixels(const Screen& screen, const PngExtras& extras, int height) {
  std::vector<std::uint8_t> packed(packed_row_bytes * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    // Rows past the screen's height come from the strip; the caller only adds strip rows to the
    // height when a strip is set.
    const std::uint8_t* pixels = y < Screen::height ? screen.row(y) : extras.strip->row(y - Screen::height);
    for (std::size_t i = 0; i < packed_row_bytes; ++i) {
      // Each pixel is masked to its low four bits so that it cannot spill into its neighbour; for
      // example, pixels 3 and 10 pack to 0x3A.
      packed[y * packed_row_bytes + i] =
          static_cast<std::uint8_t>((pixels[2 * i] & 0x0F) << 4 | (pixels[2 * i + 1] & 0x0F));
    }
  }
  return packed;
}

// Passed to libpng as the I/O pointer, so the write callback can reach the sink and hand back any
// exception it threw.
struct SinkState {
  const ByteSink* sink;
  std::exception_ptr error;
};

void write_to_sink(png_structp png, png_bytep data, png_size_t length) {
  auto* state = static_cast<SinkState*>(png_get_io_ptr(png));
  bool failed = false;
  try {
    (*state->sink)(std::span<const std::uint8_t>(data, length));
  } catch (...) {
    // The exception is kept here and rethrown only after libpng's structs are destroyed, rather
    // than left to unwind through libpng.
    state->error = std::current_exception();
    failed = true;
  }
  // Leaves through libpng's long jump, outside the handler above.
  if (failed) png_error(png, "the byte sink failed");
}

void flush_nothing(png_structp) {}
// Every libpng error jumps back to the setjmp in encode, which then returns false.
void on_png_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_png_warning(png_structp, png_const_charp) {}

void set_palette(png_structp png, png_infop info, const std::array<Rgb6, 16>& palette) {
  std::array<png_color, 16> colours{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    colours[i] = {component_to_8bit(palette[i].red), component_to_8bit(palette[i].green),
                  component_to_8bit(palette[i].blue)};
  }
  png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
}

// libpng reports an error by a long jump back into this frame, which holds
// nothing that needs a destructor.
bool encode(png_structp png, png_infop info, const Screen& screen, int height, std::span<png_text> texts,
            png_bytepp rows) {
  // setjmp returns nonzero only when libpng jumps back after an error.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, Screen::width, static_cast<png_uint_32>(height), bits_per_pixel, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  set_palette(png, info, screen.palette());
  if (!texts.empty()) png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
  png_set_compression_level(png, fastest_compression);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

}  // namespace

void write_png_with_libpng(const Screen& screen, const ByteSink& sink, const PngExtras& extras) {
  const int height = Screen::height + (extras.strip ? extras.strip_rows : 0);
  std::vector<std::uint8_t> packed = packed_pixels(screen, extras, height);
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  // The row pointers point into the packed buffer, which must outlive encode.
  for (int y = 0; y < height; ++y) rows[y] = &packed[static_cast<std::size_t>(y) * packed_row_bytes];
  std::vector<png_text> texts;
  for (const PngText& text : extras.texts) {
    png_text chunk{};
    chunk.compression = PNG_TEXT_COMPRESSION_NONE;
    // The png_text fields are not const, but libpng only reads them, and the strings in extras
    // outlive the call.
    chunk.key = const_cast<char*>(text.keyword.c_str());
    chunk.text = const_cast<char*>(text.text.c_str());
    chunk.text_length = text.text.size();
    texts.push_back(chunk);
  }

  SinkState state{&sink, nullptr};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
  // If the write struct cannot be made, the failure is reported as running out of memory.
  if (!png) throw std::bad_alloc();
  png_infop info = png_create_info_struct(png);
  bool written = false;
  // Without an info struct nothing is encoded, and the call ends in the runtime_error below.
  if (info) {
    png_set_write_fn(png, &state, write_to_sink, flush_nothing);
    written = encode(png, info, screen, height, texts, rows.data());
  }
  // The structs are destroyed before either exception is thrown, so neither failure path leaks
  // them.
  png_destroy_write_struct(&png, &info);
  // The sink's own exception comes before the general encoding error, so the caller sees the
  // original cause.
  if (state.error) std::rethrow_exception(state.error);
  if (!written) throw std::runtime_error("the PNG could not be encoded");
}

}  // namespace kalmur
