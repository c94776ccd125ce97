// The comparison run: two FILEs drawn as runs of their own, against the
// peak they share, their captioned pictures kept; then put side by side
// with the differences of their figures (the picture itself is made in
// comparison.h) and saved whole, or not at all.
#pragma once

#include "programs/command_line.h"
#include "programs/program.h"
#include "programs/runs.h"

namespace kalmur {

// Two FILEs in one picture: each drawn as a run of its own draws it (its
// report on standard output), the surfaces against the larger of their
// peaks, its captioned picture kept; then both side by side with the
// differences of their figures. The picture is saved only when both were
// drawn; otherwise the status is the more severe of theirs, and a file
// that stands at the path is left as it was.
int run_compare(Runs& runs, const Profile& profile, const CommandLine& line);

}  // namespace kalmur
