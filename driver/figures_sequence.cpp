// Reading a pattern file for its figures.
#include "driver/figures_sequence.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <cstdint>
#include <vector>

#include "base/point_table.h"
#include "input/pattern_reader.h"

namespace kalmur {

void FiguresFreeText::add(std::string_view item) {
  std::string line(item);
  const bool is_title = !title_seen_ && !title_in(std::span(&line, 1)).empty();
  title_seen_ = title_seen_ || is_title;
  if (is_title || is_label_line(line)) lines_.push_back(std::move(line));
}

// A level's decimal, looked up: a pattern repeats a few hundred levels
// over thousands of samples, and the decimal takes a float printed and
// read back. Each slot keeps the level's bits with its decimal.
class FigureSamples::Decimals {
 public:
  double of(float level_db) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(level_db);
    Slot& slot = slots_[(bits * 0x9E3779B1u) >> (32 - slot_bits)];
    if (!slot.used || slot.bits != bits) slot = {true, bits, decimal_of(level_db)};
    return slot.decimal;
  }

 private:
  static constexpr int slot_bits = 10;
  struct Slot {
    bool used = false;
    std::uint32_t bits = 0;
    double decimal = 0;
  };
  std::array<Slot, 1 << slot_bits> slots_{};
};

// A drawing run keeps a sample for each point it makes, and makes no more
// than the point table holds: room for that many from the start means the
// list never moves, which would hold its old and new copies at once. Room
// not written to takes no memory.
FigureSamples::FigureSamples() : decimals_(std::make_unique<Decimals>()) {
  samples_.reserve(static_cast<std::size_t>(point_capacity) + 1);
}
FigureSamples::~FigureSamples() = default;

// The reader's angles are whole degrees and its level a single-precision
// value: the sample keeps the angles' hundredths, exact, and the level's
// decimal, which is what the figures print.
void FigureSamples::add(const SampleItem& sample) {
  FigureSample& figure = samples_.emplace_back();
  figure.vertical_hundredths = std::int32_t{sample.vertical_angle_deg} * 100;
  figure.azimuth_hundredths = std::int32_t{sample.azimuth_deg} * 100;
  figure.level_db = decimals_->of(sample.third_level_db);
}

std::vector<FigureSample> figure_samples(std::span<const SampleItem> samples) {
  FigureSamples kept;
  kept.samples().reserve(samples.size());
  for (const SampleItem& sample : samples) kept.add(sample);
  return std::move(kept.samples());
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
