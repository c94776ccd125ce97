// The patterns of a comparison read, both drawn, read once more for their
// figures, and the comparison saved.
#include "programs/comparison_run.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/safe_save.h"
#include "platform/files/screen_file.h"
#include "platform/files/text_file.h"
#include "programs/batch_run.h"
#include "programs/comparison.h"

namespace kalmur {

namespace {

// The patterns of a comparison, the one on standard input read whole
// before either is drawn, since the shared peak is looked for in both;
// nothing when it could not be read (and that was told), with the status
// that ends the comparison.
std::optional<std::vector<ComparedPattern>> compared_patterns(const Runs& runs, const CommandLine& line,
                                                              int& status) {
  std::vector<ComparedPattern> patterns;
  for (const std::string& file : line.files) {
    ComparedPattern pattern;
    pattern.reply = first_item_of_line(file).item;
    pattern.name = pattern.reply;
    if (file == standard_input_file) {
      std::optional<FileRun> piped = standard_input_run(runs, line, status);
      if (!piped) return std::nullopt;
      pattern.bytes = std::move(piped->bytes);
      pattern.name = piped->shown_name;
    }
    patterns.push_back(std::move(pattern));
  }
  return patterns;
}

// The comparison put together and saved: whole, or not at all.
int save_comparison(const Runs& runs, const CommandLine& line, const std::string& path,
                    const std::vector<ComparedPattern>& patterns) {
  ComparisonLook look;
  look.scale = line.scale;
  look.polar = line.polar;
  look.text_attribute = labels_choice(line).text_attribute;
  try {
    save_composed_png(path, comparison_picture(patterns[0], patterns[1], look),
                      comparison_texts(patterns[0], patterns[1], look), line.sync ? Sync::ToDisk : Sync::No);
  } catch (const SaveFailure& failure) {
    runs.tell("cannot save the comparison to " + path + ": " + failure.what());
    return unsaved_screen_status;
  }
  runs.tell("comparison saved to " + path);
  return 0;
}

}  // namespace

int run_compare(Runs& runs, const Profile& profile, const CommandLine& line) {
  int status = 0;
  std::optional<std::vector<ComparedPattern>> patterns = compared_patterns(runs, line, status);
  if (!patterns) return status;
  // The voltage scale draws every level where it lies, whatever the peak.
  const std::optional<float> peak_db = line.scale.kind == ScaleKind::Voltage
                                           ? std::nullopt
                                           : std::optional(shared_peak_db((*patterns)[0], (*patterns)[1]));
  status = run_each_file(runs, line, [&](std::size_t n) {
    ComparedPattern& pattern = (*patterns)[n];
    FileRun run;
    run.bytes = pattern.bytes;
    run.shown_name = pattern.name;
    run.kept = &pattern.picture;
    run.peak_db = peak_db;
    return run_file(runs, line, line.files[n], std::move(run));
  });
  const std::string path =
      line.output.value_or(comparison_picture_name(line.files[0], line.files[1], profile.module_name));
  for (ComparedPattern& pattern : *patterns) {
    if (status != 0) break;
    // Read once more for the figures: a file changed since its run is an
    // error report like any file that cannot be read.
    pattern.reading = compared_reading(pattern, pattern.bytes ? line.title : std::nullopt);
    if (!pattern.reading || !pattern.picture.picture) {
      status = error_report_status;
      runs.tell(pattern.name + " could not be read again for the comparison");
    }
  }
  if (status != 0) {
    runs.tell("no comparison saved to " + path + ": both patterns must be drawn");
    return status;
  }
  return save_comparison(runs, line, path, *patterns);
}

}  // namespace kalmur
