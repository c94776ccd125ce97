// The animation: every FILE's captioned picture, in turn, a frame of one
// GIF written whole once every frame is in. The frames share the largest
// peak of all the files, so that a pattern of less gain draws smaller, and
// the GIF's path is refused before anything is drawn when it could not be
// saved.
#pragma once

#include "programs/command_line.h"
#include "programs/runs.h"

namespace kalmur {

// Every FILE's captioned picture, in turn, a frame of one GIF. A GIF that
// could not be saved is refused before anything is drawn.
int run_animation(Runs& runs, const CommandLine& line);

}  // namespace kalmur
