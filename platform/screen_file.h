// The screen saved as a PNG: 640 x 480, indexed, each pixel its colour
// attribute, the palette in the PLTE chunk.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/screen.h"

namespace kalmur {

using ByteSink = std::function<void(std::span<const std::uint8_t>)>;

// Encodes the screen as a PNG into the sink.
void write_png(const Screen& screen, const ByteSink& sink);

// A 6-bit palette component as an 8-bit one: round(c x 255 / 63).
std::uint8_t component_to_8bit(std::uint8_t component);

// Where the screen is saved, if anywhere, and when it was last saved.
class ScreenFile {
 public:
  explicit ScreenFile(std::optional<std::string> path) : path_(std::move(path)) {}
  // Writes the PNG (if there is a path) and tells the user where, once.
  void save(const Screen& screen);
  const std::optional<std::string>& path() const { return path_; }

 private:
  std::optional<std::string> path_;
  bool announced_ = false;
};

}  // namespace kalmur
