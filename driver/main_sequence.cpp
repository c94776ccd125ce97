// The main sequence: every phase once, in order.
#include "driver/main_sequence.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "driver/figures_sequence.h"
#include "driver/polar_sequence.h"
#include "base/progress.h"
#include "order/depth_sort.h"
#include "platform/system/command.h"
#include "platform/files/text_file.h"
#include "render/palette.h"
#include "render/patch_renderer.h"
#include "render/reference_rings.h"
#include "render/ring_mask.h"

namespace kalmur {

namespace {

// The steps before the reading: graphics mode, fixed settings, tables.
void set_up_run(RunState& state, const RunOptions& options) {
  state.progress.enter(Phase::GraphicsMode);
  state.screen.set_graphics_mode();
  state.console.text.clear_screen();

  state.progress.enter(Phase::Settings);
  state.settings = make_settings(options.view, options.scale);

  // The tables came with the run state, zero-filled. The depth sentinel
  // sits past the last point that can be read; the reader points every
  // draw-order slot of a point at it until the sort fills the slot.
  state.progress.enter(Phase::Tables);
  state.points.x[point_capacity] = sentinel_depth;
}

}  // namespace

void wait_at_the_end(RunState& state, RunNotices* notices) {
  state.console.text.locate(23, 1);
  state.console.text.present();
  if (notices) notices->picture_drawn(state.screen);
  state.console.keys.poll_key();  // a key typed earlier is dropped
  state.console.keys.wait_key();
}

namespace {

// The rings from their compiled dots where the view is the one they were
// made for; any other view draws them the long way, ring by ring alike.
void draw_rings(RunState& state) {
  if (same_view(state.settings, make_fixed_settings())) {
    draw_reference_rings(state.screen, compiled_ring_dots(), state.background_colour, state.progress);
    return;
  }
  auto tables = std::make_unique<RingTables>();
  dot_reference_rings(state.screen, *tables, state.settings, state.ints, state.background_colour, state.progress);
}

// The end step: the last background clearing and the wait for a key.
void end_step(RunState& state, RunNotices* notices) {
  clear_background(state.screen, state.fill_runs);
  wait_at_the_end(state, notices);
}

// The steps after the reading: the sort, the picture and the end step.
void draw_picture(RunState& state, Shading shading, RunNotices* notices) {
  state.progress.enter(Phase::Sorting);
  sort_points(state);

  state.progress.enter(Phase::ScreenClear);
  state.console.text.clear_screen();

  state.progress.enter(Phase::Palette);
  set_up_palette(state.screen, shading);

  state.progress.enter(Phase::Patches);
  PatchPainter painter(state.screen, state.settings, state.ints, state.rules.picture_row_offset, state.fill_runs);
  state.background_colour = paint_surface(painter, state.screen, state.points, state.sorted_count,
                                          state.reading.largest_radius, state.settings, state.ints, state.progress);

  state.progress.enter(Phase::Rings);
  draw_rings(state);

  state.progress.enter(Phase::EndStep);
  end_step(state, notices);
}

// The pattern file: the bytes given, or the file named at the prompt.
TextFile open_pattern_file(RunState& state, const RunOptions& options) {
  if (options.pattern_bytes) return TextFile::from_bytes(*options.pattern_bytes);
  const std::string name = state.console.keys.prompted_input("FILE TO PLOT");
  return TextFile::open_for_input(name);
}

// A scale that sets every radius against the peak needs the peak before
// the first point is made: the one given, or the file's own, which the
// reading finds among its samples before it makes them points.
bool peak_from_the_reading(RunState& state, const RunOptions& options) {
  if (state.settings.scale.kind == ScaleKind::Voltage) return false;
  if (!options.peak_db) return true;
  state.settings.scale.peak_db = *options.peak_db;
  return false;
}

}  // namespace

std::optional<float> pattern_peak_db(const std::string& name, const std::optional<std::string>& bytes) {
  TextFile file = bytes ? TextFile::from_bytes(*bytes) : TextFile::open_for_input(name);
  Unwatched progress;
  const std::optional<float> peak = peak_level_db(file, progress);
  file.close();
  return peak;
}

TextFile open_pattern_file_for_reading(RunState& state, const RunOptions& options) {
  TextFile file = open_pattern_file(state, options);
  if (options.notices) options.notices->file_opened();
  state.console.text.clear_screen();
  state.console.text.locate(1, 1);
  state.console.text.print("Reading point number:");
  state.progress.count_on_row(1);
  return file;
}

void read_pattern_file(RunState& state, const RunOptions& options) {
  TextFile file = open_pattern_file_for_reading(state, options);
  const bool peak_read = peak_from_the_reading(state, options);
  // A run that tells of its file keeps what the figures need as it reads:
  // the figures then cost no second reading of a file of any length.
  FiguresFreeText free_text;
  FigureSamples samples;
  SamplesKept kept{[&free_text](std::string_view item) { free_text.add(item); },
                   [&samples](const SampleItem& sample) { samples.add(sample); }};
  SamplesKept* keeping = options.notices ? &kept : nullptr;
  state.reading = peak_read ? read_pattern_against_its_peak(file, state.settings, state.ints, state.conversion,
                                                            state.points, state.progress, keeping)
                            : read_pattern(file, state.settings, state.ints, state.conversion, state.points,
                                           state.progress, keeping);
  state.progress.show_waiting_count();
  file.close();
  if (!options.notices) return;
  options.notices->figures_read(figures_report(state.console.keys.last_reply(), free_text, samples.samples()));
}

void sort_points(RunState& state) {
  state.console.text.locate(2, 1);
  state.console.text.print("Sorting data point:");
  state.progress.count_on_row(2);
  // Without a header no point was read: the sort still seeds points 1 and 2.
  const std::int16_t point_count = state.reading.point_count;
  state.sorted_count = sort_by_depth(state.points, point_count, state.ints, state.progress);
  state.progress.show_waiting_count();
}

void run_main_sequence(RunState& state, RunOptions options) {
  state.progress.enter(Phase::BreakChecking);
  if (options.break_checking_command) run_command("BREAK ON");
  set_up_run(state, options);
  state.progress.enter(Phase::Reading);
  if (options.polar) {
    draw_polar_cut(state, options);
    return;
  }
  read_pattern_file(state, options);
  if (options.notices) options.notices->file_read(state.reading);
  draw_picture(state, options.shading, options.notices);
}

namespace {

// The error report, told on standard error too where notices go.
int report_failure(RunState& state, ErrorCode error, RunNotices* notices) {
  state.progress.show_waiting_count();  // the report goes below the counter
  if (notices) notices->failed(error, state.place());
  return state.console.report.end_run(error, false, state.place());
}

}  // namespace

// A fault of the program itself (any other exception) is no failure of
// the run to report on the screen: it is named on standard error as what
// it is, and the run ends at once with the status for an internal error.
int report_internal_error(const RunState& state, std::string_view what) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: internal error: %.*s\n", std::string(state.profile.module_name).c_str(),
               static_cast<int>(what.size()), what.data());
  return internal_error_status;
}

// Running out of memory is reported as the platform reports it.
int run_and_report(RunState& state, RunOptions options) {
  std::optional<ErrorCode> error;
  RunNotices* notices = options.notices;
  try {
    run_main_sequence(state, std::move(options));
  } catch (const Failure& failure) {
    error = failure.code();
  } catch (const std::bad_alloc&) {
    error = ErrorCode::OutOfMemory;
  } catch (const std::exception& fault) {
    return report_internal_error(state, fault.what());
  } catch (...) {
    return report_internal_error(state, "an exception of an unknown type");
  }
  if (!error) {
    state.progress.show_waiting_count();
    return state.console.report.end_run(ErrorCode::Break, true, state.place());
  }
  return report_failure(state, *error, notices);
}

int report_lost_display(RunState& state, RunNotices* notices) {
  state.console.lose_display();
  return report_failure(state, ErrorCode::DeviceIoError, notices);
}

}  // namespace kalmur
