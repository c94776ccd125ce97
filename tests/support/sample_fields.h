// A sample item's five fields, each cut and converted on its own: the long
// way the tests compare the reader with, and how they read back the
// pattern files the converter writes (the reader itself keeps only what
// the drawing uses).
#pragma once

#include <cstdint>
#include <string_view>

#include "base/numbers.h"
#include "input/pattern_reader.h"
#include "platform/console/text.h"

namespace kalmur::testing {

struct Sample {
  std::int16_t vertical_angle_deg;
  std::int16_t azimuth_deg;
  float first_level_db;
  float second_level_db;
  float third_level_db;
};

// Angles are whole degrees, rounded halves to even; levels single precision.
inline Sample sample_from_item(std::string_view item) {
  const auto angle = [item](SampleField field) { return round_to_int16(text_to_number(sample_field(item, field))); };
  const auto level = [item](SampleField field) { return to_single(text_to_number(sample_field(item, field))); };
  Sample sample{};
  sample.vertical_angle_deg = angle(SampleField::VerticalAngle);
  sample.azimuth_deg = angle(SampleField::Azimuth);
  sample.first_level_db = level(SampleField::FirstLevel);
  sample.second_level_db = level(SampleField::SecondLevel);
  sample.third_level_db = level(SampleField::ThirdLevel);
  return sample;
}

}  // namespace kalmur::testing
