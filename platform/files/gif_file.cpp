// The GIF writer. giflib encodes each frame into memory as it comes; the
// file is handed to the sink whole once the last frame is in, because the
// picture's height (the tallest frame's, which a caption's length sets)
// stands in the file's header and is known only then.
#include "platform/files/gif_file.h"

#include <gif_lib.h>

#include <algorithm>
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
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_BACKGROUND;
  control.DelayTime = delay_centiseconds_;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const std::size_t extension_bytes = EGifGCBToExtension(&control, extension);
  encoder_->check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extension_bytes), extension));
  ColorMapObject* own_map = screen.palette() == palette_ ? nullptr : colour_map_of(screen.palette());
  const int put = EGifPutImageDesc(gif, 0, 0, Screen::width, height, false, own_map);
  if (own_map) GifFreeMapObject(own_map);
  encoder_->check(put);
  // giflib masks the pixels of the row it is given in place: it gets a copy.
  GifPixelType row[Screen::width];
  for (int y = 0; y < height; ++y) {
    const Screen& source = y < Screen::height ? screen : *extras.strip;
    const int source_y = y < Screen::height ? y : y - Screen::height;
    std::copy_n(source.pixels().data() + static_cast<std::size_t>(source_y) * Screen::width, Screen::width, row);
    encoder_->check(EGifPutLine(gif, row, Screen::width));
  }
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
