// A program's whole life: the command line, the display chosen from it and
// the environment, the main sequence, the report and the exit status.
#pragma once

#include "programs/program.h"

namespace kalmur {

// The exit status of a command line that was refused.
inline constexpr int exit_status_bad_command_line = 2;

// Runs the program with its command-line arguments; returns the exit status.
int run_program(const Program& program, int argc, char** argv);

}  // namespace kalmur
