// Pictures saved as one animated GIF: each frame a screen with the caption
// strip under it, as the PNG holds it, 4 bits a pixel with the screen's 16
// colours as the palette, so a frame's pixels are the PNG's pixels. The
// animation loops for ever.
//
// The pictures of a sweep differ from one to the next only where the
// surface and the caption's numbers change (a quarter of the pixels), so
// each frame after the first holds only the rectangle where it differs
// from the one before, drawn over it: the picture shown is the new one,
// pixel for pixel, in a third of the bytes and of the time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/files/safe_save.h"
#include "platform/files/screen_file.h"
#include "platform/raster/screen.h"

namespace kalmur {

// A GIF: "GIF87a" or "GIF89a".
extern const FileKind gif_file_kind;

// The frames are encoded one by one as they come, so an animation of a
// hundred pictures holds a hundred compressed frames, never a hundred
// screens.
class GifAnimation {
 public:
  // Each frame is shown for `delay_centiseconds` (1 to 65535).
  explicit GifAnimation(int delay_centiseconds);
  ~GifAnimation();
  GifAnimation(const GifAnimation&) = delete;
  GifAnimation& operator=(const GifAnimation&) = delete;

  // Encodes the screen, with the top rows of the extras' strip under it,
  // as the next frame. The first frame's palette is the animation's; a
  // frame of other colours carries its own, and is whole.
  void add_frame(const Screen& screen, const PngExtras& extras = {});
  int frame_count() const { return frame_count_; }
  // The whole file into the sink: its picture as tall as the tallest
  // frame, black below a shorter one. Needs a frame; ends the animation.
  void write(const ByteSink& sink);

 private:
  struct Encoder;
  std::unique_ptr<Encoder> encoder_;
  int delay_centiseconds_;
  int frame_count_ = 0;
  int tallest_ = 0;
  std::array<Rgb6, 16> palette_{};           // the animation's
  std::array<Rgb6, 16> previous_palette_{};  // the frame before's
  std::vector<std::uint8_t> previous_;       // the frame before's pixels, row by row
  std::vector<std::uint8_t> bytes_;
};

}  // namespace kalmur
