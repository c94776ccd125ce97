// The pattern file reader: asks for the file, finds the header and turns
// every item after it into a sample.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/point_table.h"
#include "base/progress.h"
#include "base/settings.h"
#include "base/numbers.h"
#include "geometry/conversion.h"
#include "platform/files/text_file.h"

namespace kalmur {

// The five fields of a sample item, each at its own character positions.
enum class SampleField { VerticalAngle, Azimuth, FirstLevel, SecondLevel, ThirdLevel };

// The text of one field of a sample item; blank past the item's end.
std::string_view sample_field(std::string_view item, SampleField field);

// What the reading leaves besides the points, and what it saw of the file
// that a user should hear of when the picture comes out empty.
struct Reading {
  std::int16_t point_count = 0;     // points 1 to this were read; 0 without a header
  std::int16_t largest_radius = 0;  // of all points read
  bool header_found = false;
  bool line_feeds_alone = false;    // lines ended in a line feed without a carriage return
  int samples_with_a_number = 0;    // samples with a number in any of their fields
};

// The text of the total level's field (columns 56 to 63), the level that
// is drawn, and whether a field's text holds a number by the rule below.
std::string_view total_level_field(std::string_view item);
bool field_holds_a_number(std::string_view field);

// A field's number as text to number reads it, and whether the field holds
// one as the rule above says: read in one pass where the field is plain
// (blanks, a sign, up to 15 digits with at most one point, blanks), the
// field of nearly every sample.
struct FieldNumber {
  double value;
  bool holds_a_number;
};
FieldNumber field_number(std::string_view field);

// True when a field of the sample item holds a number (text to number
// reads a digit from it), not just blanks or other text.
bool sample_holds_a_number(std::string_view item);

// What the reading takes from a sample item: the fields a point is made
// of and whether a field holds a number, as the two above give them, and
// failing where they fail. The first two levels are converted only when
// their conversion could fail.
struct SampleItem {
  std::int16_t vertical_angle_deg;
  std::int16_t azimuth_deg;
  float third_level_db;
  bool holds_a_number;
};
SampleItem read_sample_item(std::string_view item);

// The same reading of sample items, one after another, that keeps what it
// read of each field's text: the samples of a row share their vertical
// angle, the rows repeat the same azimuths and a pattern repeats a few
// hundred levels, so most fields are looked up, not read again. A field's
// number depends on its text alone, so what is kept never goes stale.
class SampleItemReader {
 public:
  SampleItemReader();
  ~SampleItemReader();
  SampleItemReader(const SampleItemReader&) = delete;
  SampleItemReader& operator=(const SampleItemReader&) = delete;

  SampleItem read(std::string_view item);
  // The number of the item's total level field, and whether it holds one.
  FieldNumber total_level(std::string_view item);

 private:
  struct KeptFields;
  std::unique_ptr<KeptFields> kept_;
};

// What a reading may hand on besides the points, so that what is worked
// out from the samples (the figures) needs no second reading of the file:
// every item before the header as it is read, and every sample as read,
// each kept by the taker in the form it needs, not also here.
struct SamplesKept {
  std::function<void(std::string_view)> free_text;
  std::function<void(const SampleItem&)> sample;
};

// Finds the header and turns every item after it into a point, sample n
// into point n; the progress counts the samples. Where `kept` is given,
// the free text and the samples also go there. What the conversion kept
// is given back when the reading ends: nothing after it converts.
Reading read_pattern(TextFile& file, const Settings& settings, const Int16Arith& ints, ConversionMemory& memory,
                     PointTable& points, Progress& progress, SamplesKept* kept = nullptr);

// The same reading on a scale that sets every radius against the peak:
// the samples are read once, their peak set in the settings, and then
// made into points, with the points, the counts, the failures and their
// places that a pass for the peak alone and then read_pattern give.
Reading read_pattern_against_its_peak(TextFile& file, Settings& settings, const Int16Arith& ints,
                                     ConversionMemory& memory, PointTable& points, Progress& progress,
                                     SamplesKept* kept = nullptr);

// The samples of a pattern file as they are, for the figures: read as the
// drawing reads them, failing where the reading fails, but made into no
// point, so that neither the point table's size nor a level too large for
// the screen stops them. Every item before the header goes to `free_text`.
struct SampleList {
  bool header_found = false;
  std::vector<SampleItem> samples;
};
SampleList read_sample_list(TextFile& file, Progress& progress,
                            const std::function<void(std::string_view)>& free_text);

// The largest third level of the samples, read as read_pattern reads
// them: a first pass for the scales that set every radius against the
// peak. Where the reading would fail, the pass stops quietly with the
// samples before: the reading itself then fails at that sample or before
// it, with its place and report. A break still ends the run. Nothing
// without a sample.
std::optional<float> peak_level_db(TextFile& file, Progress& progress);

}  // namespace kalmur
