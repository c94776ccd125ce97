// Reading a pattern file for its figures.
#include "driver/figures_sequence.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "input/pattern_reader.h"

namespace kalmur {

void FiguresFreeText::add(std::string_view item) {
  std::string line(item);
  const bool is_title = !title_seen_ && !title_in(std::span(&line, 1)).empty();
  title_seen_ = title_seen_ || is_title;
  if (is_title || is_label_line(line)) lines_.push_back(std::move(line));
}

std::vector<FigureSample> figure_samples(std::span<const SampleItem> samples) {
  std::vector<FigureSample> figure_samples;
  figure_samples.reserve(samples.size());
  for (const SampleItem& sample : samples) {
    figure_samples.push_back({static_cast<double>(sample.vertical_angle_deg),
                              static_cast<double>(sample.azimuth_deg), decimal_of(sample.third_level_db)});
  }
  return figure_samples;
}

FiguresReport figures_report(const std::string& file_name, const FiguresFreeText& free_text,
                             std::span<const FigureSample> samples, const std::optional<std::string>& title) {
  return {file_name, title ? *title : title_in(free_text.lines()), labels_in(free_text.lines()), figures_of(samples)};
}

FiguresReading read_figures(TextFile& file, Progress& progress, const std::string& file_name,
                           const std::optional<std::string>& title) {
  FiguresFreeText free_text;
  const SampleList list = read_sample_list(file, progress, [&](std::string_view item) { free_text.add(item); });
  Reading reading;
  reading.header_found = list.header_found;
  reading.line_feeds_alone = file.dropped_line_feeds();
  reading.point_count = static_cast<std::int16_t>(std::min<std::size_t>(list.samples.size(), INT16_MAX));
  file.close();
  for (const SampleItem& sample : list.samples) {
    if (sample.holds_a_number) ++reading.samples_with_a_number;
  }
  std::vector<FigureSample> samples = figure_samples(list.samples);
  FiguresReport report = figures_report(file_name, free_text, samples, title);
  return {std::move(report), reading, std::move(samples)};
}

}  // namespace kalmur
