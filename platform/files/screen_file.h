// The screen saved as a PNG: 640 x 480, indexed, each pixel its colour
// attribute, the palette in the PLTE chunk.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/raster/screen.h"

namespace kalmur {

using ByteSink = std::function<void(std::span<const std::uint8_t>)>;

// Encodes the screen as a PNG into the sink, in one piece. Errors the
// sink throws pass on to the caller.
void write_png(const Screen& screen, const ByteSink& sink);

// A 6-bit palette component as an 8-bit one: round(c x 255 / 63).
std::uint8_t component_to_8bit(std::uint8_t component);

// The checksum that ends a zlib stream (Adler-32), continued from `sum`
// over the bytes; 1 starts it.
std::uint32_t continued_adler32(std::uint32_t sum, std::span<const std::uint8_t> bytes);

// Where the screen is saved, if anywhere.
//
// A save never writes into an existing file: the PNG goes to a new file of
// its own, created beside the target under a unique name, written, synced
// to the disk and given the target's mode (a new target: 0666 less the
// umask), then renamed over the target, so a reader never sees half a PNG
// and runs sharing a path never mix their bytes. A symlink is followed and
// its target replaced; the link stays. Refused, with nothing touched:
// anything but a regular file (a folder, a device, a FIFO, a socket), a
// file the runner may not write, and a file that is not empty and is no
// PNG (the pattern file, or any other document given by mistake).
class ScreenFile {
 public:
  // Tells the user one line (where the picture went, or why it could not
  // be saved); nothing given: "kalmur: " and the line on standard error.
  using Notice = std::function<void(std::string_view)>;

  explicit ScreenFile(std::optional<std::string> path, Notice notice = {})
      : path_(std::move(path)), notice_(std::move(notice)) {}
  // What a save tells the user, the first time one tells anything: that
  // the finished picture is in the file, that the screen (a report) is, or
  // nothing (a save while the run waits for its reply).
  enum class Announce { Nothing, Picture, Screen };
  // Writes the PNG (if there is a path); a failed save says why, unless the
  // save before it failed for the same reason, and the run goes on.
  void save(const Screen& screen, Announce announce = Announce::Nothing);
  // The last save (there was one and) it failed: the screen as it stands
  // is not in the file.
  bool last_save_failed() const { return last_failed_; }
  const std::optional<std::string>& path() const { return path_; }

 private:
  void tell(std::string_view line) const;
  std::optional<std::string> path_;
  Notice notice_;
  bool announced_ = false;
  bool last_failed_ = false;
  std::string last_problem_told_;
};

}  // namespace kalmur
