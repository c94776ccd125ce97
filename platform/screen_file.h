// The screen saved as a PNG: 640 x 480, indexed, each pixel its colour
// attribute, the palette in the PLTE chunk.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/screen.h"

namespace kalmur {

using ByteSink = std::function<void(std::span<const std::uint8_t>)>;

// Encodes the screen as a PNG into the sink. Errors the sink throws pass
// on to the caller.
void write_png(const Screen& screen, const ByteSink& sink);

// A 6-bit palette component as an 8-bit one: round(c x 255 / 63).
std::uint8_t component_to_8bit(std::uint8_t component);

// Where the screen is saved, if anywhere. The picture is written to a
// temporary file beside it and renamed, so a reader never sees half a PNG.
class ScreenFile {
 public:
  // Tells the user one line (where the picture went, or why it could not
  // be saved); nothing given: "kalmur: " and the line on standard error.
  using Notice = std::function<void(std::string_view)>;

  explicit ScreenFile(std::optional<std::string> path, Notice notice = {})
      : path_(std::move(path)), notice_(std::move(notice)) {}
  // Writes the PNG (if there is a path). The first save tells the user
  // where; a save that fails says so once and the run goes on.
  void save(const Screen& screen);
  const std::optional<std::string>& path() const { return path_; }

 private:
  void tell(std::string_view line) const;
  std::optional<std::string> path_;
  Notice notice_;
  bool announced_ = false;
  bool failure_told_ = false;
};

}  // namespace kalmur
