// The GIF writer. giflib encodes each frame into memory as it comes,
// keeping only the frame before to find what changed; the file is handed
// to the sink whole once the last frame is in, because the picture's
// height (the tallest frame's, which a caption's length sets) stands in
// the file's header and is known only then.
#include "platform/files/gif_file.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kalmur {

namespace {

bool starts_with_gif_signature(std::string_view head) { return head == "GIF87a" || head == "GIF89a"; }

// The byte of the logical screen's height in the header: after the
// six-byte signature and the two-byte width, little-endian.
constexpr std::size_t logical_height_at = 8;
constexpr int bits_per_pixel = 4;
// The animation loops for ever: the application extension every viewer
// knows, with a loop count of 0.
constexpr GifByteType loop_application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
constexpr GifByteType loop_for_ever[] = {1, 0, 0};

// giflib writes through this into the animation's bytes. Running out of
// memory there is told as a short write, since an exception may not cross
// the library's C frames.
struct Output {
  std::vector<std::uint8_t>& bytes;
  bool out_of_memory = false;
};

int append(GifFileType* gif, const GifByteType* data, int length) {
  auto* output = static_cast<Output*>(gif->UserData);
  try {
    output->bytes.insert(output->bytes.end(), data, data + length);
  } catch (const std::bad_alloc&) {
    output->out_of_memory = true;
    return 0;
  }
  return length;
}

// A part of the picture, in pixels.
struct Rectangle {
  int left = 0, top = 0, width = 0, height = 0;
};

// A frame's pixels, row by row, black below its own rows: what the
// picture shows of it, whatever the height of the frames around it.
class Rows {
 public:
  explicit Rows(const std::vector<std::uint8_t>& pixels) : pixels_(pixels) {}
  int count() const { return static_cast<int>(pixels_.size() / Screen::width); }
  const std::uint8_t* row(int y) const {
    static constexpr std::array<std::uint8_t, Screen::width> black{};
    return y < count() ? pixels_.data() + static_cast<std::size_t>(y) * Screen::width : black.data();
  }

 private:
  const std::vector<std::uint8_t>& pixels_;
};

// The smallest rectangle that holds every pixel where the two differ; a
// pixel of the top left corner where they are the same, since a frame has
// one at least.
Rectangle changed_part(const Rows& before, const Rows& after) {
  int top = -1, bottom = -1, left = Screen::width, right = -1;
  for (int y = 0; y < std::max(before.count(), after.count()); ++y) {
    const std::uint8_t* one = before.row(y);
    const std::uint8_t* other = after.row(y);
    if (std::equal(one, one + Screen::width, other)) continue;
    if (top < 0) top = y;
    bottom = y;
    left = std::min(left, static_cast<int>(std::mismatch(one, one + Screen::width, other).first - one));
    int last = Screen::width - 1;
    while (one[last] == other[last]) --last;
    right = std::max(right, last);
  }
  if (top < 0) return {0, 0, 1, 1};
  return {left, top, right - left + 1, bottom - top + 1};
}

ColorMapObject* colour_map_of(const std::array<Rgb6, 16>& palette) {
  GifColorType colours[16];
  for (std::size_t i = 0; i < palette.size(); ++i) {
    colours[i] = {component_to_8bit(palette[i].red), component_to_8bit(palette[i].green),
                  component_to_8bit(palette[i].blue)};
  }
  ColorMapObject* map = GifMakeMapObject(1 << bits_per_pixel, colours);
  if (!map) throw std::bad_alloc();
  return map;
}

}  // namespace

const FileKind gif_file_kind{"a GIF", 6, starts_with_gif_signature};

struct GifAnimation::Encoder {
  Output output;
  GifFileType* gif = nullptr;

  explicit Encoder(std::vector<std::uint8_t>& bytes) : output{bytes} {
    int error = 0;
    gif = EGifOpen(&output, append, &error);
    if (!gif) fail(error);
  }
  ~Encoder() {
    if (gif) EGifCloseFile(gif, nullptr);
  }
  // Ends the file with its trailer.
  void close() {
    int error = 0;
    GifFileType* closing = gif;
    gif = nullptr;
    if (EGifCloseFile(closing, &error) != GIF_OK) fail(error);
  }
  void check(int result) const {
    if (result != GIF_OK) fail(gif->Error);
  }
  [[noreturn]] void fail(int error) const {
    if (output.out_of_memory || error == E_GIF_ERR_NOT_ENOUGH_MEM) throw std::bad_alloc();
    const char* said = GifErrorString(error);
    throw std::runtime_error(std::string("the GIF could not be encoded: ") + (said ? said : "unknown error"));
  }
};

GifAnimation::GifAnimation(int delay_centiseconds) : delay_centiseconds_(delay_centiseconds) {}

GifAnimation::~GifAnimation() = default;

void GifAnimation::add_frame(const Screen& screen, const PngExtras& extras) {
  const int strip_rows = extras.strip ? std::clamp(extras.strip_rows, 0, Screen::height) : 0;
  const int height = Screen::height + strip_rows;
  std::vector<std::uint8_t> pixels(screen.pixels().begin(), screen.pixels().end());
  if (extras.strip) {
    pixels.insert(pixels.end(), extras.strip->pixels().begin(),
                  extras.strip->pixels().begin() + static_cast<std::ptrdiff_t>(strip_rows) * Screen::width);
  }
  if (!encoder_) {
    encoder_ = std::make_unique<Encoder>(bytes_);
    palette_ = screen.palette();
    GifFileType* gif = encoder_->gif;
    // The loop and the frames' times are GIF89a's.
    EGifSetGifVersion(gif, true);
    ColorMapObject* map = colour_map_of(palette_);
    const int put = EGifPutScreenDesc(gif, Screen::width, height, bits_per_pixel, 0, map);
    GifFreeMapObject(map);
    encoder_->check(put);
    encoder_->check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE));
    encoder_->check(EGifPutExtensionBlock(gif, sizeof loop_application, loop_application));
    encoder_->check(EGifPutExtensionBlock(gif, sizeof loop_for_ever, loop_for_ever));
    encoder_->check(EGifPutExtensionTrailer(gif));
  }
  GifFileType* gif = encoder_->gif;
  // Each frame stays under the next, which draws only what changes.
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = delay_centiseconds_;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const std::size_t extension_bytes = EGifGCBToExtension(&control, extension);
  encoder_->check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extension_bytes), extension));

  const Rows before(previous_), after(pixels);
  // In new colours every pixel shown changes, the same numbers or not.
  const bool recoloured = frame_count_ > 0 && screen.palette() != previous_palette_;
  Rectangle part = changed_part(before, after);
  if (frame_count_ == 0 || recoloured) part = {0, 0, Screen::width, std::max(before.count(), after.count())};
  ColorMapObject* own_map = screen.palette() == palette_ ? nullptr : colour_map_of(screen.palette());
  const int put = EGifPutImageDesc(gif, part.left, part.top, part.width, part.height, false, own_map);
  if (own_map) GifFreeMapObject(own_map);
  encoder_->check(put);
  // giflib masks the pixels of the row it is given in place: it gets a copy.
  GifPixelType row[Screen::width];
  for (int y = part.top; y < part.top + part.height; ++y) {
    std::copy_n(after.row(y) + part.left, part.width, row);
    encoder_->check(EGifPutLine(gif, row, part.width));
  }
  previous_ = std::move(pixels);
  previous_palette_ = screen.palette();
  ++frame_count_;
  tallest_ = std::max(tallest_, height);
}

void GifAnimation::write(const ByteSink& sink) {
  if (!encoder_) throw std::logic_error("an animation without a frame");
  encoder_->close();
  encoder_.reset();
  bytes_[logical_height_at] = static_cast<std::uint8_t>(tallest_ & 0xFF);
  bytes_[logical_height_at + 1] = static_cast<std::uint8_t>(tallest_ >> 8);
  sink(bytes_);
}

}  // namespace kalmur
