// The batch's files drawn in turn, the status that tells how the batch
// ended, and the folder its pictures go to, made before anything is drawn.
#include "programs/batch_run.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <vector>

#include "driver/main_sequence.h"
#include "platform/system/break_request.h"
#include "programs/file_look.h"
#include "programs/run_program.h"

namespace kalmur {

namespace {

void warn(const Profile& profile, const std::string& warning) {
  std::fprintf(stderr, "%s: %s\n", std::string(profile.module_name).c_str(), warning.c_str());
}

// Only nonzero statuses reach here. Any status not listed, such as a signal's number, falls to the
// default and is told as an ending signal.
const char* what_status_says(int status) {
  switch (status) {
    case error_report_status: return "an error report";
    case unsaved_screen_status: return "its picture not saved";
    case nothing_drawn_status: return "nothing drawn";
    case internal_error_status: return "an internal error";
    case break_status: return "a break";
    default: return "an ending signal";
  }
}

// A FILE as the batch's last lines name it.
std::string named(const std::string& file) {
  return file == standard_input_file ? "standard input (-)" : file;
}

}  // namespace

// Ranks by distance from the end of `in_order`: nothing_drawn_status 1, error_report_status 2,
// unsaved_screen_status 3, internal_error_status 4, break_status 5. Status 0 ranks 0, and an
// unlisted status gets the array's size, 5, tying with the break.
int severity(int status) {
  if (status == 0) return 0;
  const int in_order[] = {break_status, internal_error_status, unsaved_screen_status, error_report_status,
                          nothing_drawn_status};
  const auto* found = std::find(std::begin(in_order), std::end(in_order), status);
  // Any other status (an ending signal's) ranks with the break.
  if (found == std::end(in_order)) return static_cast<int>(std::size(in_order));
  return static_cast<int>(std::end(in_order) - found);
}

// The notices are gathered in `told` and printed only after the loop, so they come after every
// run's own output. Because the comparison is strict, a later status of equal severity never
// replaces an earlier one.
int run_each_file(Runs& runs, const CommandLine& line, const std::function<int(std::size_t)>& run_one) {
  std::vector<std::string> told;
  int batch_status = 0;
  std::size_t next = 0;
  for (; next < line.files.size(); ++next) {
    const std::string& file = line.files[next];
    const int status = run_one(next);
    if (severity(status) > severity(batch_status)) batch_status = status;
    if (status != 0) {
      told.push_back(named(file) + " ended with status " + std::to_string(status) + ": " + what_status_says(status));
    }
    // On a stop, `next` still points at the file just run, which has already been counted and
    // told.
    if (status == break_status || break_requested() || ending_signal() != 0) break;
  }
  // The first `++next` skips the file that was run. After a loop that ran to the end, `next`
  // passes the size and nothing is added. Each skipped file raises the batch to the break's rank,
  // unless it already stands there.
  for (++next; next < line.files.size(); ++next) {
    told.push_back(named(line.files[next]) + " was not drawn: the batch was broken off");
    if (severity(break_status) > severity(batch_status)) batch_status = break_status;
  }
  for (const std::string& line_told : told) runs.tell(line_told);
  return batch_status;
}

int run_batch(Runs& runs, const Profile& profile, const CommandLine& line) {
  // The paths come in the same order as the files, so pictures[n] belongs to files[n]. Any clash
  // in `problem` is ignored here; parse_command_line refuses the same clash.
  const std::vector<std::string> pictures = picture_names(line.files, profile.module_name, line.output).paths;
  return run_each_file(runs, line, [&](std::size_t n) { return run_file(runs, line, line.files[n], pictures[n]); });
}

// An existing non-folder is a command-line mistake. create_directories resets `error`, and it
// leaves it clear when the folder already exists, so an existing folder passes. A failure to make
// the folder counts as an unsaved picture.
std::optional<int> refused_picture_folder(const Profile& profile, const std::string& folder) {
  std::error_code error;
  if (std::filesystem::exists(folder, error) && !std::filesystem::is_directory(folder, error)) {
    warn(profile, folder + " is no folder: with more than one FILE, -o names the folder of their pictures");
    return exit_status_bad_command_line;
  }
  std::filesystem::create_directories(folder, error);
  if (!error) return std::nullopt;
  warn(profile, "cannot make the folder " + folder + " for the pictures: " + error.message());
  return unsaved_screen_status;
}

}  // namespace kalmur
