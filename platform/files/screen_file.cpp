// The PNG writer. The picture is 4 bits a pixel, palette type: each pixel
// keeps its colour attribute, so a saved screen can be compared pixel by
// pixel with the screen in memory.
//
// The file is put together here from its chunks around one whole-buffer
// deflate of the rows (libdeflate at its fastest level), in a workspace
// its caller keeps from picture to picture: a picture is mostly one
// colour, and the fastest level of a whole-buffer compressor packs it
// smaller than a streaming one at its fastest, in little more than half
// the time. The rows are unfiltered: the surface's edges and
// the text make the row above a poor guess, and filtered rows came out a
// quarter larger. The IDAT chunks are 8192 bytes, as most writers make
// them.
#include "platform/files/screen_file.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "platform/files/safe_save.h"
#include "platform/system/break_request.h"

namespace kalmur {

namespace {

constexpr std::size_t idat_bytes = 8192;
constexpr int fastest_compression = 1;
constexpr std::array<std::uint8_t, 8> png_signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                                 static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
  out.insert(out.end(), bytes, bytes + 4);
}

// Length, type, data and the CRC of type and data.
void put_chunk(std::vector<std::uint8_t>& out, const char (&type)[5], std::span<const std::uint8_t> data) {
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t type_at = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put_u32(out, libdeflate_crc32(0, out.data() + type_at, 4 + data.size()));
}

std::vector<std::uint8_t> header_data(std::size_t width, std::size_t height) {
  std::vector<std::uint8_t> data;
  put_u32(data, static_cast<std::uint32_t>(width));
  put_u32(data, static_cast<std::uint32_t>(height));
  const std::uint8_t rest[] = {4, 3, 0, 0, 0};  // 4 bits, palette, deflate, adaptive filters, not interlaced
  data.insert(data.end(), rest, rest + sizeof rest);
  return data;
}

std::vector<std::uint8_t> palette_data(const std::array<Rgb6, 16>& palette) {
  std::vector<std::uint8_t> data;
  for (const Rgb6& colour : palette) {
    for (std::uint8_t component : {colour.red, colour.green, colour.blue}) data.push_back(component_to_8bit(component));
  }
  return data;
}

// Two pixels a byte, the last byte of an odd width half empty.
std::size_t packed_row_bytes(std::size_t width) { return (width + 1) / 2; }

// The filter type (none), then two pixels a byte, the left one in the high half.
void put_filtered_row(const std::uint8_t* pixels, std::size_t width, std::uint8_t* row) {
  row[0] = 0;
  for (std::size_t i = 0; i < width / 2; ++i) {
    row[i + 1] = static_cast<std::uint8_t>((pixels[2 * i] & 0x0F) << 4 | (pixels[2 * i + 1] & 0x0F));
  }
  if (width % 2 != 0) row[width / 2 + 1] = static_cast<std::uint8_t>((pixels[width - 1] & 0x0F) << 4);
}

// The rows of a screen with a strip under it: the screen's, then the strip's.
struct ScreenRows {
  const Screen& screen;
  const PngExtras& extras;
  std::size_t width() const { return Screen::width; }
  std::size_t height() const { return Screen::height + static_cast<std::size_t>(strip_rows()); }
  const std::uint8_t* row(std::size_t y) const {
    if (y < Screen::height) return screen.pixels().data() + y * Screen::width;
    return extras.strip->pixels().data() + (y - Screen::height) * Screen::width;
  }
  int strip_rows() const { return extras.strip ? std::clamp(extras.strip_rows, 0, Screen::height) : 0; }
};

// The rows of a picture put together from screens.
struct ComposedRows {
  const ComposedImage& image;
  std::size_t width() const { return static_cast<std::size_t>(image.width()); }
  std::size_t height() const { return static_cast<std::size_t>(image.height()); }
  const std::uint8_t* row(std::size_t y) const { return image.row(static_cast<int>(y)); }
};

// A buffer that keeps its memory from picture to picture and is never
// cleared: every picture of a batch has the same size, and what a picture
// reads of it, it has written first. Memory not written to is never
// touched.
class KeptBuffer {
 public:
  std::uint8_t* at_least(std::size_t bytes) {
    if (bytes > size_) {
      bytes_.reset();  // never the old and the new at once
      bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
      size_ = bytes;
    }
    return bytes_.get();
  }

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t size_ = 0;
};

struct FreeCompressor {
  void operator()(libdeflate_compressor* made) const { libdeflate_free_compressor(made); }
};

}  // namespace

struct PngWorkspace::Parts {
  KeptBuffer rows, file;
  std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor;

  libdeflate_compressor& rows_compressor() {
    if (!compressor) compressor.reset(libdeflate_alloc_compressor(fastest_compression));
    if (!compressor) throw std::bad_alloc();
    return *compressor;
  }
};

PngWorkspace::PngWorkspace() : parts_(std::make_unique<Parts>()) {}
PngWorkspace::~PngWorkspace() = default;

namespace {

// The rows, each with its filter type first, valid until the next picture.
template <class Rows>
std::span<const std::uint8_t> filtered_rows(const Rows& image, KeptBuffer& buffer) {
  const std::size_t filtered_row_bytes = packed_row_bytes(image.width()) + 1;
  const std::size_t image_bytes = filtered_row_bytes * image.height();
  std::uint8_t* const rows = buffer.at_least(image_bytes);
  for (std::size_t y = 0; y < image.height(); ++y) {
    put_filtered_row(image.row(y), image.width(), &rows[y * filtered_row_bytes]);
  }
  return {rows, image_bytes};
}

// An IDAT chunk's length and type before its piece of the stream, its CRC
// after it.
constexpr std::size_t chunk_head_bytes = 8, chunk_crc_bytes = 4;
constexpr std::size_t chunk_frame_bytes = chunk_head_bytes + chunk_crc_bytes;

void put_u32_at(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value >> 24);
  at[1] = static_cast<std::uint8_t>(value >> 16);
  at[2] = static_cast<std::uint8_t>(value >> 8);
  at[3] = static_cast<std::uint8_t>(value);
}

// Room in the file for a stream of at most `most` bytes: the IDAT chunks
// around its pieces, and the IEND chunk.
std::size_t stream_room(std::size_t most) {
  return most + (most / idat_bytes + 1) * chunk_frame_bytes + chunk_frame_bytes;
}

// The stream of `size` bytes, compressed to start chunk_head_bytes after
// `chunks`, made IDAT chunks in place: each piece moved on by the frames
// of the chunks before it (the last first, so that none is written over
// before it has moved), then framed, then the IEND chunk. The file's
// bytes from `chunks` on.
std::size_t frame_idat_chunks(std::uint8_t* chunks, std::size_t size) {
  const std::size_t pieces = (size + idat_bytes - 1) / idat_bytes;
  const std::uint8_t* const stream = chunks + chunk_head_bytes;
  for (std::size_t piece = pieces; piece-- > 1;) {
    const std::size_t bytes = std::min(idat_bytes, size - piece * idat_bytes);
    std::memmove(chunks + piece * (idat_bytes + chunk_frame_bytes) + chunk_head_bytes, stream + piece * idat_bytes,
                 bytes);
  }
  std::uint8_t* at = chunks;
  for (std::size_t piece = 0; piece < pieces; ++piece) {
    const std::size_t bytes = std::min(idat_bytes, size - piece * idat_bytes);
    put_u32_at(at, static_cast<std::uint32_t>(bytes));
    std::memcpy(at + 4, "IDAT", 4);
    put_u32_at(at + chunk_head_bytes + bytes, libdeflate_crc32(0, at + 4, 4 + bytes));
    at += chunk_frame_bytes + bytes;
  }
  put_u32_at(at, 0);
  std::memcpy(at + 4, "IEND", 4);
  put_u32_at(at + chunk_head_bytes, libdeflate_crc32(0, at + 4, 4));
  return static_cast<std::size_t>(at + chunk_frame_bytes - chunks);
}

// Keyword, a zero byte, the text; Latin-1 both, as the format wants.
std::vector<std::uint8_t> text_data(const PngText& text) {
  std::vector<std::uint8_t> data(text.keyword.begin(), text.keyword.end());
  data.push_back(0);
  data.insert(data.end(), text.text.begin(), text.text.end());
  return data;
}

}  // namespace

std::uint8_t component_to_8bit(std::uint8_t component) {
  // c x 255 / 63 never falls on a half, so adding 31 before the division rounds it.
  return static_cast<std::uint8_t>((component * 255 + 31) / 63);
}

namespace {

// The file in one piece: the header, the palette, the text chunks, the
// rows and the end. The stream is compressed straight into its place in
// the file, which is laid out around it: the file is never a copy of it.
template <class Rows>
void write_png_rows(const Rows& image, const std::array<Rgb6, 16>& palette, std::span<const PngText> texts,
                    const ByteSink& sink, PngWorkspace& workspace) {
  std::vector<std::uint8_t> head(png_signature.begin(), png_signature.end());
  put_chunk(head, "IHDR", header_data(image.width(), image.height()));
  put_chunk(head, "PLTE", palette_data(palette));
  for (const PngText& text : texts) put_chunk(head, "tEXt", text_data(text));

  PngWorkspace::Parts& parts = workspace.parts();
  const std::span<const std::uint8_t> rows = filtered_rows(image, parts.rows);
  libdeflate_compressor& compressor = parts.rows_compressor();
  const std::size_t most = libdeflate_zlib_compress_bound(&compressor, rows.size());
  std::uint8_t* const file = parts.file.at_least(head.size() + stream_room(most));
  std::uint8_t* const chunks = file + head.size();
  const std::size_t size =
      libdeflate_zlib_compress(&compressor, rows.data(), rows.size(), chunks + chunk_head_bytes, most);
  if (size == 0) throw std::runtime_error("the rows could not be compressed");
  const std::size_t chunk_bytes = frame_idat_chunks(chunks, size);
  std::copy(head.begin(), head.end(), file);
  sink({file, head.size() + chunk_bytes});
}

}  // namespace

void write_png(const Screen& screen, const ByteSink& sink, const PngExtras& extras, PngWorkspace& workspace) {
  write_png_rows(ScreenRows{screen, extras}, screen.palette(), extras.texts, sink, workspace);
}

void write_png(const Screen& screen, const ByteSink& sink, const PngExtras& extras) {
  PngWorkspace workspace;
  write_png(screen, sink, extras, workspace);
}

void write_png(const ComposedImage& image, const ByteSink& sink, std::span<const PngText> texts) {
  PngWorkspace workspace;
  write_png_rows(ComposedRows{image}, image.palette(), texts, sink, workspace);
}

namespace {

// The reason a save failed, as the user is told it.
std::string save_png(const std::string& path, const Screen& screen, const PngExtras& extras, Sync sync,
                     PngWorkspace& workspace) {
  try {
    safe_save(path, {.kind = png_file_kind, .sync = sync, .input_path = std::nullopt},
              [&](const ByteSink& sink) { write_png(screen, sink, extras, workspace); });
  } catch (const SaveFailure& failure) {
    return failure.what();
  }
  return {};
}

std::vector<std::uint8_t> png_bytes_of(const Screen& screen, const PngExtras& extras, PngWorkspace& workspace) {
  std::vector<std::uint8_t> bytes;
  write_png(screen, [&](std::span<const std::uint8_t> chunk) { bytes.insert(bytes.end(), chunk.begin(), chunk.end()); },
            extras, workspace);
  return bytes;
}

}  // namespace

void save_composed_png(const std::string& path, const ComposedImage& image, std::span<const PngText> texts,
                       Sync sync) {
  add_emergency_cleanup(remove_unfinished_save);
  safe_save(path, {.kind = png_file_kind, .sync = sync, .input_path = std::nullopt},
            [&](const ByteSink& sink) { write_png(image, sink, texts); });
}

void ScreenFile::save(const Screen& screen, Announce announce) {
  if (frames_) {
    frames_(saved_screen(screen), extras());
    return;
  }
  if (!path_) return;
  std::unique_ptr<PngWorkspace> own_workspace;
  if (!workspace_) own_workspace = std::make_unique<PngWorkspace>();
  PngWorkspace& workspace = workspace_ ? *workspace_ : *own_workspace;
  if (names_standard_output(*path_)) {
    // A stream takes one picture: the last screen goes out when the run ends.
    pending_png_ = png_bytes_of(saved_screen(screen), extras(), workspace);
    return;
  }
  add_emergency_cleanup(remove_unfinished_save);
  const std::string problem = save_png(*path_, saved_screen(screen), extras(), sync_, workspace);
  record(problem, announce);
}

void ScreenFile::set_caption(const Screen& picture, const Screen& strip, int strip_rows) {
  caption_ = std::make_unique<Caption>(Caption{picture, strip, strip_rows});
}

PngExtras ScreenFile::extras() const {
  PngExtras extras;
  extras.texts = texts_;
  if (caption_) {
    extras.strip = &caption_->strip;
    extras.strip_rows = caption_->strip_rows;
  }
  return extras;
}

void ScreenFile::finish() {
  if (!pending_png_) return;
  std::string problem;
  try {
    safe_save(*path_, {.kind = png_file_kind, .sync = sync_, .input_path = std::nullopt}, [&](const ByteSink& sink) { sink(*pending_png_); });
  } catch (const SaveFailure& failure) {
    problem = failure.what();
  }
  pending_png_.reset();
  record(problem, Announce::Nothing);
}

void ScreenFile::record(const std::string& problem, Announce announce) {
  last_failed_ = !problem.empty();
  if (last_failed_) {
    if (problem != last_problem_told_) tell("cannot save the screen to " + *path_ + ": " + problem);
    last_problem_told_ = problem;
    return;
  }
  last_problem_told_.clear();
  if (announced_ || announce == Announce::Nothing) return;
  tell((announce == Announce::Picture ? "picture saved to " : "screen saved to ") + *path_);
  announced_ = true;
}

void ScreenFile::tell(std::string_view line) const { notice_(line); }

}  // namespace kalmur
