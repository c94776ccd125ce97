// The run that prints a pattern file's figures and draws nothing.
#pragma once

#include <optional>
#include <string>

#include "figures/figures_report.h"
#include "programs/program.h"

namespace kalmur {

// Reads FILE as a drawing run reads it and prints its figures on standard
// output. A reading that fails ends the run as a drawing run's would: the
// same messages and report (on standard error, which is where they do
// not mix with the figures) and the same exit status.
int print_figures(const Program& program, const std::string& file, const std::optional<std::string>& title,
                  FiguresFormat format);

}  // namespace kalmur
