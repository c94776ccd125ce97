// The screen saved as a PNG: 640 x 480 (taller with a caption strip
// under it, or a picture put together from screens), indexed, each pixel its colour attribute, the palette in the
// PLTE chunk, the file's name and figures in text chunks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/png_workspace.h"
#include "platform/files/safe_save.h"
#include "platform/raster/composed_image.h"
#include "platform/raster/screen.h"

namespace kalmur {

// What a PNG may hold besides the screen: rows below it (a caption),
// taken from the top of another screen with the same palette, and text
// chunks (keyword, text) that a viewer shows as the picture's properties.
struct PngText {
  std::string keyword;  // 1 to 79 Latin-1 characters
  std::string text;
};
struct PngExtras {
  const Screen* strip = nullptr;  // its top `strip_rows` go under the screen
  int strip_rows = 0;
  std::vector<PngText> texts;
};

// Encodes the screen as a PNG into the sink, in one piece, working in
// `workspace` (in one of its own when none is given). Errors the sink
// throws pass on to the caller. Without extras the image is the screen
// alone, 640 x 480.
void write_png(const Screen& screen, const ByteSink& sink, const PngExtras& extras = {});
void write_png(const Screen& screen, const ByteSink& sink, const PngExtras& extras, PngWorkspace& workspace);
// A picture put together from screens, as wide and as tall as it is.
void write_png(const ComposedImage& image, const ByteSink& sink, std::span<const PngText> texts = {});

// Saves a picture put together from screens to `path` by the safe save
// (standard output for "-"), whole or not at all; throws SaveFailure.
void save_composed_png(const std::string& path, const ComposedImage& image, std::span<const PngText> texts,
                       Sync sync);

// A 6-bit palette component as an 8-bit one: round(c x 255 / 63).
std::uint8_t component_to_8bit(std::uint8_t component);

// Where the screen is saved, if anywhere.
//
// Each save is a safe save (see safe_save.h) of a PNG: refused over
// anything but a regular file, and over a file that is not empty and is
// no PNG (the pattern file, or any other document given by mistake). The
// path "-" (or /dev/stdout) is standard output, which takes one picture:
// the screen of the last save, written by finish().
class ScreenFile {
 public:
  // Tells the user one line (where the picture went, or why it could not
  // be saved), under the program's own name.
  using Notice = std::function<void(std::string_view)>;

  ScreenFile(std::optional<std::string> path, Notice notice) : path_(std::move(path)), notice_(std::move(notice)) {}
  // No file: the screen is never saved, and nothing is told.
  explicit ScreenFile(std::nullopt_t) : notice_([](std::string_view) {}) {}
  // Takes the saved picture (with its caption) in place of a file: a
  // frame of an animation. It has no path, and a save tells nothing.
  using FrameSink = std::function<void(const Screen& picture, const PngExtras& extras)>;
  static ScreenFile frames_to(FrameSink frames) {
    ScreenFile taking(std::nullopt);
    taking.frames_ = std::move(frames);
    return taking;
  }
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
  // Writes what waits for the run's end (the picture for standard output).
  void finish();
  // Sync::ToDisk: each save waits until the file is on the disk.
  void set_sync(Sync sync) { sync_ = sync; }
  // Saves work in `workspace` from now on, which outlives them: a run
  // that saves many screens makes the writer's buffers once.
  void work_in(PngWorkspace& workspace) { workspace_ = &workspace; }
  // The text chunks every later save carries.
  void set_texts(std::vector<PngText> texts) { texts_ = std::move(texts); }
  // From now on a save writes this picture with the strip's top rows under
  // it, whatever the screen shows: the caption of a drawing that ended.
  void set_caption(const Screen& picture, const Screen& strip, int strip_rows);
  // Saves write the screen again: the run did not end with its picture.
  void drop_caption() { caption_.reset(); }
  const std::optional<std::string>& path() const { return path_; }
  // A save goes somewhere: to a file, or as a frame.
  bool saves() const { return path_ || frames_; }
  bool takes_frames() const { return static_cast<bool>(frames_); }

 private:
  void record(const std::string& problem, Announce announce);
  void tell(std::string_view line) const;
  std::optional<std::string> path_;
  FrameSink frames_;
  Notice notice_;
  bool announced_ = false;
  bool last_failed_ = false;
  std::string last_problem_told_;
  Sync sync_ = Sync::No;
  PngWorkspace* workspace_ = nullptr;  // none: each save makes its own
  std::optional<std::vector<std::uint8_t>> pending_png_;
  std::vector<PngText> texts_;
  struct Caption {
    Screen picture, strip;
    int strip_rows;
  };
  std::unique_ptr<Caption> caption_;
  // The screen a save writes, and what goes with it.
  const Screen& saved_screen(const Screen& screen) const { return caption_ ? caption_->picture : screen; }
  PngExtras extras() const;
};

}  // namespace kalmur
