// Reading a pattern file for its figures.
#include "driver/figures_sequence.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "input/pattern_reader.h"

namespace kalmur {

FiguresReading read_figures(TextFile& file, Progress& progress, const std::string& file_name,
                           const std::optional<std::string>& title) {
  // Only the title and the label lines are kept of the free text, which
  // may run for as long as the file.
  std::vector<std::string> kept;
  bool title_seen = false;
  const SampleList list = read_sample_list(file, progress, [&](std::string_view item) {
    const std::string line(item);
    const bool is_title = !title_seen && !title_in(std::span(&line, 1)).empty();
    title_seen = title_seen || is_title;
    if (is_title || is_label_line(line)) kept.push_back(line);
  });
  Reading reading;
  reading.header_found = list.header_found;
  reading.line_feeds_alone = file.dropped_line_feeds();
  reading.point_count = static_cast<std::int16_t>(std::min<std::size_t>(list.samples.size(), INT16_MAX));
  file.close();
  std::vector<FigureSample> samples;
  samples.reserve(list.samples.size());
  for (const SampleItem& sample : list.samples) {
    samples.push_back({static_cast<double>(sample.vertical_angle_deg), static_cast<double>(sample.azimuth_deg),
                       decimal_of(sample.third_level_db)});
    if (sample.holds_a_number) ++reading.samples_with_a_number;
  }
  FiguresReport report{file_name, title ? *title : title_in(kept), labels_in(kept), figures_of(samples)};
  return {std::move(report), reading, std::move(samples)};
}

}  // namespace kalmur
