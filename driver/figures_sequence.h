// The figures of a pattern file, read as the drawing reads it: the other
// way a run goes, which draws nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/progress.h"
#include "figures/figures_report.h"
#include "input/pattern_reader.h"
#include "platform/files/text_file.h"

namespace kalmur {

struct FiguresReading {
  FiguresReport report;
  // What the reading saw of the file, for the notices a drawing run gives
  // about an empty picture (the point count stops at 32767).
  Reading reading;
  // The samples the figures were worked out from, in file order: a polar
  // plot draws its cut from them.
  std::vector<FigureSample> samples;
};

// Reads the whole file and works out its figures; failures of the reading
// leave as exceptions, as in a drawing run. `title` replaces the file's
// own title line when given.
FiguresReading read_figures(TextFile& file, Progress& progress, const std::string& file_name,
                           const std::optional<std::string>& title = std::nullopt);

}  // namespace kalmur
