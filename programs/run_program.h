// A program's whole life: the display chosen from the environment, the
// main sequence, the report and the exit status.
#pragma once

#include "programs/program.h"

namespace kalmur {

int run_program(const Program& program);

}  // namespace kalmur
