// The figures of a pattern file, read as the drawing reads it: the other
// way a run goes, which draws nothing.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string_view>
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

// The lines of a pattern file's free text that its figures name: the
// title and the label lines. Only those are kept of the free text, which
// may run for as long as the file.
class FiguresFreeText {
 public:
  void add(std::string_view item);
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
  bool title_seen_ = false;
};

// The samples as the figures take them, in file order, taken one at a
// time as they are read, so that the reading keeps no list of its own.
class FigureSamples {
 public:
  FigureSamples();
  ~FigureSamples();
  void add(const SampleItem& sample);
  std::vector<FigureSample>& samples() { return samples_; }

 private:
  class Decimals;
  std::vector<FigureSample> samples_;
  std::unique_ptr<Decimals> decimals_;
};

std::vector<FigureSample> figure_samples(std::span<const SampleItem> samples);

// The figures of a file read already: the lines kept of its free text and
// its samples. `title` replaces the file's own title line when given.
FiguresReport figures_report(const std::string& file_name, const FiguresFreeText& free_text,
                             std::span<const FigureSample> samples,
                             const std::optional<std::string>& title = std::nullopt);

// Reads the whole file and works out its figures; failures of the reading
// leave as exceptions, as in a drawing run. `title` replaces the file's
// own title line when given.
FiguresReading read_figures(TextFile& file, Progress& progress, const std::string& file_name,
                           const std::optional<std::string>& title = std::nullopt);

}  // namespace kalmur
