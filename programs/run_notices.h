// What a run tells the user on standard error besides the screen: why it
// failed in words that name the file, and hints where the screen alone
// leaves the user guessing. Each notice is one line, without the program's
// name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "input/pattern_reader.h"
#include "programs/file_look.h"
#include "platform/console/run_report.h"
#include "platform/system/failure.h"
#include "platform/system/profile.h"

namespace kalmur {

// The error report's message, with the file's name when the failure is the
// file's, and a hint where one helps. `file_name` is the reply to the
// prompt, empty when there was none; `view_given` is --view's value, empty
// without it: a picture that fails on the screen names the view it was
// seen from.
std::vector<std::string> failure_notices(const Profile& profile, ErrorCode code, Place place,
                                         std::string_view file_name, std::string_view view_given = {});

// What the run draws: the surface, or one cut as a polar plot.
enum class Drawing { Surface, PolarPlot };

// Warnings about a file that gives an empty picture without an error: no
// header (and what the file is instead, when it is one of the engine's),
// lines that end in a line feed alone, samples without a number, fewer
// rows than a patch needs (a polar plot needs no rows).
std::vector<std::string> reading_notices(const Reading& reading, std::string_view file_name,
                                         const FileLook& look = {}, Drawing drawing = Drawing::Surface);

// The picture holds no patch: no header, no sample with a number, or
// fewer than two rows.
bool nothing_drawn(const Reading& reading);

// A polar plot's cut of fewer than two samples draws no curve.
bool nothing_in_cut(int cut_samples);

// What the look at the file found wrong, whatever the run's ending: UTF-16,
// columns apart from their places, decimal commas, levels that are no
// number; the lines that end in a line feed alone when `line_ends` says so
// (the reading tells them itself when it comes to its end).
enum class LineEnds { Told, Untold };
std::vector<std::string> file_notices(const FileLook& look, std::string_view file_name, LineEnds line_ends);

// What to do about a failure that the look at the file explains: an empty
// file, a folder, a level too large to store (beside the largest level
// whose picture fits the screen), too many samples.
std::vector<std::string> failure_hints(ErrorCode code, const FileLook& look, std::string_view file_name,
                                       double largest_fitting_level_db);

}  // namespace kalmur
