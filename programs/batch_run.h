// The batch: more than one FILE drawn in turn, each a run of its own,
// every file whatever the ones before it ended with, unless a break or an
// ending signal stops them. Its last lines name each file that did not
// draw, and its status is the most severe of theirs. The animation and
// the comparison go through their files the same way.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "programs/command_line.h"
#include "programs/program.h"
#include "programs/runs.h"

namespace kalmur {

// How severe a run's ending is, for the status of a batch: a break first,
// then a fault of the program, a picture not saved, an error report and
// an empty picture; a drawn picture is the least.
int severity(int status);

// Each FILE in turn, the run of the Nth by `run_one`. Every file is drawn
// whatever the runs before it ended with, except after a break or an
// ending signal; standard error then names each file that did not end
// with 0, and the status is the most severe of theirs.
int run_each_file(Runs& runs, const CommandLine& line, const std::function<int(std::size_t)>& run_one);

// The pictures of more than one FILE, each file in turn, in the folder
// that -o names (made if missing) or in the current one.
int run_batch(Runs& runs, const Profile& profile, const CommandLine& line);

// The folder of a batch's pictures, made if missing, before anything is
// drawn; the status that ends the batch when there is none.
std::optional<int> refused_picture_folder(const Profile& profile, const std::string& folder);

}  // namespace kalmur
