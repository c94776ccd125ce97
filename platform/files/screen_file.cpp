// The PNG writer. The picture is 4 bits a pixel, palette type: each pixel
// keeps its colour attribute, so a saved screen can be compared pixel by
// pixel with the screen in memory. The fastest compression level keeps a
// save to a few milliseconds; the picture is mostly one colour anyway.
//
// The file is put together here from its chunks, with zlib compressing the
// rows: byte for byte what libpng writes with the same settings (rows
// unfiltered, level 1, IDAT chunks of 8192 bytes), which the tests hold it
// to, at a fraction of the cost. The deflate stream is raw, without zlib's
// header and checksum, which are added here: the checksum is summed 16
// bytes at a time, where zlib sums one at a time.
#include "platform/files/screen_file.h"

#include <zlib.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "platform/files/safe_save.h"
#include "platform/system/break_request.h"

namespace kalmur {

namespace {

constexpr std::size_t packed_row_bytes = Screen::width / 2;
constexpr std::size_t filtered_row_bytes = packed_row_bytes + 1;  // the filter type byte first
constexpr std::size_t rows_at_a_time = 32;
constexpr std::size_t idat_bytes = 8192;
constexpr int fastest_compression = 1;
constexpr int window_bits = 15;
constexpr int memory_level = 8;
constexpr std::array<std::uint8_t, 8> png_signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The zlib header of a 32 KiB window at level 1.
constexpr std::array<std::uint8_t, 2> zlib_header = {0x78, 0x01};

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
  const auto* crc_from = out.data() + type_at;
  put_u32(out, static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), crc_from, static_cast<uInt>(4 + data.size()))));
}

std::vector<std::uint8_t> header_data() {
  std::vector<std::uint8_t> data;
  put_u32(data, Screen::width);
  put_u32(data, Screen::height);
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

// The filter type (none), then two pixels a byte, the left one in the high half.
void put_filtered_row(const std::uint8_t* pixels, std::uint8_t* row) {
  row[0] = 0;
  for (std::size_t i = 0; i < packed_row_bytes; ++i) {
    row[i + 1] = static_cast<std::uint8_t>((pixels[2 * i] & 0x0F) << 4 | (pixels[2 * i + 1] & 0x0F));
  }
}

}  // namespace

namespace {

// The two sums of the checksum, taken modulo 65521 only every 5552 bytes:
// the most after which they still fit in 32 bits.
struct AdlerSums {
  static constexpr std::uint32_t modulus = 65521;
  static constexpr std::size_t most_before_modulo = 5552;
  std::uint64_t first, second;
  void reduce() {
    first %= modulus;
    second %= modulus;
  }
};

// The first sum grows by each byte, the second by the first after each
// byte, which for 16 bytes is 16 times the first sum before them plus the
// bytes weighted 16 down to 1: sixteen bytes a step, in 32-bit lanes.
// Leaves fewer than 16 bytes.
void add_by_sixteens(AdlerSums& sums, std::span<const std::uint8_t>& bytes) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i weights_low = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
  const __m128i weights_high = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
  auto total = [](__m128i lanes) {
    lanes = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, _MM_SHUFFLE(1, 0, 3, 2)));
    lanes = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_cvtsi128_si32(lanes)));
  };
  while (bytes.size() >= 16) {
    const std::size_t steps = std::min(bytes.size(), AdlerSums::most_before_modulo) / 16;
    __m128i byte_sums = zero, earlier_byte_sums = zero, weighted_sums = zero;
    for (std::size_t step = 0; step < steps; ++step) {
      const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + 16 * step));
      earlier_byte_sums = _mm_add_epi32(earlier_byte_sums, byte_sums);
      byte_sums = _mm_add_epi32(byte_sums, _mm_sad_epu8(sixteen, zero));
      weighted_sums = _mm_add_epi32(weighted_sums, _mm_madd_epi16(_mm_unpacklo_epi8(sixteen, zero), weights_low));
      weighted_sums = _mm_add_epi32(weighted_sums, _mm_madd_epi16(_mm_unpackhi_epi8(sixteen, zero), weights_high));
    }
    sums.second += 16 * steps * sums.first + 16 * total(earlier_byte_sums) + total(weighted_sums);
    sums.first += total(byte_sums);
    sums.reduce();
    bytes = bytes.subspan(16 * steps);
  }
#else
  (void)sums;
  (void)bytes;
#endif
}

void add_one_by_one(AdlerSums& sums, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const std::size_t count = std::min(bytes.size(), AdlerSums::most_before_modulo);
    for (std::uint8_t byte : bytes.first(count)) {
      sums.first += byte;
      sums.second += sums.first;
    }
    sums.reduce();
    bytes = bytes.subspan(count);
  }
}

}  // namespace

std::uint32_t continued_adler32(std::uint32_t sum, std::span<const std::uint8_t> bytes) {
  AdlerSums sums{sum & 0xFFFF, sum >> 16};
  add_by_sixteens(sums, bytes);
  add_one_by_one(sums, bytes);
  return static_cast<std::uint32_t>(sums.second << 16 | sums.first);
}

namespace {

// The zlib stream of the rows, header and checksum included.
class RowCompressor {
 public:
  RowCompressor() {
    if (deflateInit2(&stream_, fastest_compression, Z_DEFLATED, -window_bits, memory_level, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw std::bad_alloc();
    }
    compressed_.assign(zlib_header.begin(), zlib_header.end());
  }
  ~RowCompressor() { deflateEnd(&stream_); }
  RowCompressor(const RowCompressor&) = delete;
  RowCompressor& operator=(const RowCompressor&) = delete;

  void add(std::span<const std::uint8_t> rows, bool last) {
    checksum_ = continued_adler32(checksum_, rows);
    stream_.next_in = const_cast<Bytef*>(rows.data());
    stream_.avail_in = static_cast<uInt>(rows.size());
    const int flush = last ? Z_FINISH : Z_NO_FLUSH;
    for (;;) {
      if (compressed_.size() == filled_) compressed_.resize(std::max<std::size_t>(2 * compressed_.size(), 16384));
      stream_.next_out = compressed_.data() + filled_;
      stream_.avail_out = static_cast<uInt>(compressed_.size() - filled_);
      const int result = deflate(&stream_, flush);
      filled_ = compressed_.size() - stream_.avail_out;
      if (result == Z_STREAM_END) break;
      if (result != Z_OK && result != Z_BUF_ERROR) throw std::runtime_error("the rows could not be compressed");
      if (stream_.avail_out != 0 && !last) break;
    }
    if (last) {
      compressed_.resize(filled_);
      put_u32(compressed_, checksum_);
    }
  }
  const std::vector<std::uint8_t>& compressed() const { return compressed_; }

 private:
  z_stream stream_{};
  std::vector<std::uint8_t> compressed_;
  std::size_t filled_ = zlib_header.size();
  std::uint32_t checksum_ = 1;
};

std::vector<std::uint8_t> compressed_rows(const Screen& screen) {
  RowCompressor compressor;
  std::array<std::uint8_t, filtered_row_bytes * rows_at_a_time> rows;
  const std::uint8_t* pixels = screen.pixels().data();
  for (std::size_t y = 0; y < Screen::height; y += rows_at_a_time) {
    const std::size_t count = std::min<std::size_t>(rows_at_a_time, Screen::height - y);
    for (std::size_t r = 0; r < count; ++r) put_filtered_row(pixels + (y + r) * Screen::width, &rows[r * filtered_row_bytes]);
    compressor.add(std::span(rows.data(), count * filtered_row_bytes), y + count == Screen::height);
  }
  return compressor.compressed();
}

}  // namespace

std::uint8_t component_to_8bit(std::uint8_t component) {
  // c x 255 / 63 never falls on a half, so adding 31 before the division rounds it.
  return static_cast<std::uint8_t>((component * 255 + 31) / 63);
}

void write_png(const Screen& screen, const ByteSink& sink) {
  const std::vector<std::uint8_t> stream = compressed_rows(screen);
  std::vector<std::uint8_t> file;
  file.reserve(png_signature.size() + 25 + 60 + stream.size() + (stream.size() / idat_bytes + 1) * 12 + 12);
  file.assign(png_signature.begin(), png_signature.end());
  put_chunk(file, "IHDR", header_data());
  put_chunk(file, "PLTE", palette_data(screen.palette()));
  for (std::size_t at = 0; at < stream.size(); at += idat_bytes) {
    put_chunk(file, "IDAT", std::span(stream).subspan(at, std::min(idat_bytes, stream.size() - at)));
  }
  put_chunk(file, "IEND", {});
  sink(file);
}

namespace {

// The reason a save failed, as the user is told it.
std::string save_png(const std::string& path, const Screen& screen, Sync sync) {
  try {
    safe_save(path, {.kind = png_file_kind, .sync = sync, .input_path = std::nullopt}, [&](const ByteSink& sink) { write_png(screen, sink); });
  } catch (const SaveFailure& failure) {
    return failure.what();
  }
  return {};
}

std::vector<std::uint8_t> png_bytes_of(const Screen& screen) {
  std::vector<std::uint8_t> bytes;
  write_png(screen, [&](std::span<const std::uint8_t> chunk) { bytes.insert(bytes.end(), chunk.begin(), chunk.end()); });
  return bytes;
}

}  // namespace

void ScreenFile::save(const Screen& screen, Announce announce) {
  if (!path_) return;
  if (names_standard_output(*path_)) {
    // A stream takes one picture: the last screen goes out when the run ends.
    pending_png_ = png_bytes_of(screen);
    return;
  }
  add_emergency_cleanup(remove_unfinished_save);
  const std::string problem = save_png(*path_, screen, sync_);
  record(problem, announce);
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
