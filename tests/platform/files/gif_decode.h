// Decodes a GIF in memory with giflib, frame by frame, for tests that
// compare an animation's frames with pictures by pixels and palette.
#pragma once

#include <gif_lib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kalmur::testing {

struct DecodedGifFrame {
  int left = 0, top = 0, width = 0, height = 0;
  bool own_palette = false;
  std::vector<GifColorType> palette;  // the frame's own, or the file's
  std::vector<std::uint8_t> pixels;   // one palette index a pixel, row by row
  int delay_centiseconds = -1;        // -1: no graphics control block
  int disposal = -1;
};

struct DecodedGif {
  std::string version;  // "GIF87a", "GIF89a"
  int width = 0, height = 0;
  int bits_per_pixel = 0;  // of the file's palette
  bool loops_for_ever = false;
  std::vector<DecodedGifFrame> frames;
};

namespace gif_decode_detail {

struct Reader {
  std::span<const std::uint8_t> bytes;
  std::size_t position = 0;
};

inline int read_from_memory(GifFileType* gif, GifByteType* into, int length) {
  auto* reader = static_cast<Reader*>(gif->UserData);
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(length), reader->bytes.size() - reader->position);
  std::memcpy(into, reader->bytes.data() + reader->position, count);
  reader->position += count;
  return static_cast<int>(count);
}

inline std::vector<GifColorType> colours_of(const ColorMapObject* map) {
  if (!map) return {};
  return {map->Colors, map->Colors + map->ColorCount};
}

// The application block "NETSCAPE2.0" followed by the loop count 0.
inline bool loops_for_ever(const SavedImage& image) {
  for (int i = 0; i + 1 < image.ExtensionBlockCount; ++i) {
    const ExtensionBlock& block = image.ExtensionBlocks[i];
    const ExtensionBlock& next = image.ExtensionBlocks[i + 1];
    if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
        std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && next.ByteCount == 3 && next.Bytes[0] == 1 &&
        next.Bytes[1] == 0 && next.Bytes[2] == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace gif_decode_detail

// Nothing when the bytes are no GIF giflib can read whole.
inline std::optional<DecodedGif> decode_gif(std::span<const std::uint8_t> bytes) {
  gif_decode_detail::Reader reader{bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, gif_decode_detail::read_from_memory, &error);
  if (!gif) return std::nullopt;
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return std::nullopt;
  }
  DecodedGif decoded;
  decoded.version.assign(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(6, bytes.size()));
  decoded.width = gif->SWidth;
  decoded.height = gif->SHeight;
  decoded.bits_per_pixel = gif->SColorMap ? gif->SColorMap->BitsPerPixel : 0;
  if (gif->ImageCount > 0) decoded.loops_for_ever = gif_decode_detail::loops_for_ever(gif->SavedImages[0]);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    DecodedGifFrame frame;
    frame.left = image.ImageDesc.Left;
    frame.top = image.ImageDesc.Top;
    frame.width = image.ImageDesc.Width;
    frame.height = image.ImageDesc.Height;
    frame.own_palette = image.ImageDesc.ColorMap != nullptr;
    frame.palette = gif_decode_detail::colours_of(frame.own_palette ? image.ImageDesc.ColorMap : gif->SColorMap);
    frame.pixels.assign(image.RasterBits, image.RasterBits + static_cast<std::size_t>(frame.width) * frame.height);
    GraphicsControlBlock control;
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
      frame.delay_centiseconds = control.DelayTime;
      frame.disposal = control.DisposalMode;
    }
    decoded.frames.push_back(std::move(frame));
  }
  DGifCloseFile(gif, &error);
  return decoded;
}

// What a viewer shows after each frame: the frames drawn one over another
// at their places on a black picture of the file's size, each frame's
// disposal done before the next is drawn. One palette index a pixel.
inline std::vector<std::vector<std::uint8_t>> shown_pictures(const DecodedGif& gif) {
  const std::size_t width = static_cast<std::size_t>(gif.width);
  std::vector<std::uint8_t> canvas(width * static_cast<std::size_t>(gif.height), 0);
  std::vector<std::vector<std::uint8_t>> shown;
  for (const DecodedGifFrame& frame : gif.frames) {
    const std::vector<std::uint8_t> before = canvas;
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        const std::size_t at = static_cast<std::size_t>(frame.top + y) * width + static_cast<std::size_t>(frame.left + x);
        if (at < canvas.size()) canvas[at] = frame.pixels[static_cast<std::size_t>(y * frame.width + x)];
      }
    }
    shown.push_back(canvas);
    if (frame.disposal == DISPOSE_PREVIOUS) canvas = before;
    if (frame.disposal != DISPOSE_BACKGROUND) continue;
    for (int y = 0; y < frame.height; ++y) {
      const std::size_t row = static_cast<std::size_t>(frame.top + y) * width + static_cast<std::size_t>(frame.left);
      std::fill_n(canvas.begin() + static_cast<std::ptrdiff_t>(row), frame.width, 0);
    }
  }
  return shown;
}

}  // namespace kalmur::testing
