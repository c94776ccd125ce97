// The animation's frames: where they come from, the peak they share, and
// the GIF saved from them.
#include "programs/animation_run.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "driver/main_sequence.h"
#include "platform/files/gif_file.h"
#include "platform/files/safe_save.h"
#include "platform/system/break_request.h"
#include "platform/system/failure.h"
#include "programs/batch_run.h"

namespace kalmur {

namespace {

// Where the animation's frames come from: each FILE, the pattern on
// standard input read before the first run, since the common peak is
// looked for in all of them before any is drawn. The status of a standard
// input that could not be read, told, stands in for its run.
struct AnimationFrames {
  std::optional<FileRun> piped;
  int piped_status = 0;
  std::optional<float> peak_db;
};

// On a scale that sets every radius against the peak, the frames share
// the largest peak of all the files, so a frame of less gain draws
// smaller. A file that cannot be read has no say: its run reports it.
std::optional<float> common_peak_db(const CommandLine& line, const AnimationFrames& frames) {
  if (line.scale.kind == ScaleKind::Voltage) return std::nullopt;
  std::optional<float> common;
  for (const std::string& file : line.files) {
    std::optional<float> peak;
    try {
      if (file != standard_input_file) {
        peak = pattern_peak_db(file, std::nullopt);
      } else if (frames.piped) {
        peak = pattern_peak_db(file, frames.piped->bytes);
      }
    } catch (const Failure&) {
    }
    if (peak && (!common || *peak > *common)) common = peak;
  }
  return common;
}

AnimationFrames animation_frames(const Runs& runs, const CommandLine& line) {
  AnimationFrames frames;
  if (std::find(line.files.begin(), line.files.end(), standard_input_file) != line.files.end()) {
    frames.piped = standard_input_run(runs, line, frames.piped_status);
  }
  frames.peak_db = common_peak_db(line, frames);
  return frames;
}

// The GIF, written whole once every frame is in; none after a break, or
// when no file gave a picture. Returns the status with the save's say.
int save_animation(const Runs& runs, const CommandLine& line, GifAnimation& animation, int status) {
  const std::string& path = *line.animation;
  if (status == break_status || break_requested() || ending_signal() != 0) {
    runs.tell(path + " is not written: the animation was broken off");
    return status;
  }
  if (animation.frame_count() == 0) {
    runs.tell(path + " is not written: no FILE gave a picture");
    return status;
  }
  add_emergency_cleanup(remove_unfinished_save);
  try {
    safe_save(path, {.kind = gif_file_kind, .sync = line.sync ? Sync::ToDisk : Sync::No, .input_path = std::nullopt},
              [&](const ByteSink& sink) { animation.write(sink); });
  } catch (const SaveFailure& failure) {
    runs.tell("cannot save the animation to " + path + ": " + failure.what());
    return severity(unsaved_screen_status) > severity(status) ? unsaved_screen_status : status;
  }
  const int frames = animation.frame_count();
  runs.tell("animation of " + std::to_string(frames) + (frames == 1 ? " frame" : " frames") + " saved to " + path);
  return status;
}

}  // namespace

int run_animation(Runs& runs, const CommandLine& line) {
  const std::string& path = *line.animation;
  try {
    check_save_target(path, {.kind = gif_file_kind, .sync = Sync::No, .input_path = std::nullopt});
  } catch (const SaveFailure& failure) {
    runs.tell("cannot save the animation to " + path + ": " + failure.what());
    return unsaved_screen_status;
  }
  AnimationFrames frames = animation_frames(runs, line);
  if (frames.piped_status == break_status) {
    runs.tell(path + " is not written: the animation was broken off");
    return break_status;
  }
  GifAnimation animation(line.delay_ms / 10);
  const int status = run_each_file(runs, line, [&](std::size_t n) {
    const std::string& file = line.files[n];
    if (file == standard_input_file && !frames.piped) return frames.piped_status;
    FileRun run = file == standard_input_file ? *frames.piped : FileRun{};
    run.animation = &animation;
    run.peak_db = frames.peak_db;
    return run_file(runs, line, file, std::move(run));
  });
  return save_animation(runs, line, animation, status);
}

}  // namespace kalmur
