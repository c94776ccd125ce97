// The run that draws one cut of the pattern as a polar plot: the prompt
// and the reading as in every run, then the plot in place of the surface.
#pragma once

#include <string>
#include <vector>

#include "driver/figures_sequence.h"
#include "driver/main_sequence.h"

namespace kalmur {

// Reads the file named at the prompt (or the bytes given), draws the cut
// that options.polar names, and waits for the end step's key. Leaves the
// count of the cut's samples in state.cut_samples.
void draw_polar_cut(RunState& state, const RunOptions& options);

// The cut the choice names among the samples, at the angle given or the
// peak's.
PolarCut chosen_cut(const PolarChoice& choice, const std::vector<FigureSample>& samples,
                    const PatternFigures& figures);

// The pattern's figures in lines short enough for the plot's column.
std::vector<std::string> short_figure_lines(const FiguresReport& report);

}  // namespace kalmur
