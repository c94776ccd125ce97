// The label lines: what the converter writes reads back, the last of each
// counts, a malformed value is no value, and the title is no label.
#include "figures/pattern_labels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kalmur {
namespace {

// The written lines are one "KEY: value" line for each set field, in the order frequency, dBi at 0
// dB, gain, and labels_in reads each value back unchanged; labels with no field set write no line
// at all.
TEST(PatternLabels, WrittenLinesReadBack) {
  const PatternLabels labels{14.2, 11.89, GainKind::Directive};
  const std::vector<std::string> lines = label_lines(labels);
  EXPECT_EQ(lines, (std::vector<std::string>{"FREQUENCY MHZ: 14.2", "DBI AT 0 DB: 11.89", "GAIN: DIRECTIVE"}));
  const PatternLabels read = labels_in(lines);
  EXPECT_EQ(read.frequency_mhz, 14.2);
  EXPECT_EQ(read.dbi_at_0_db, 11.89);
  EXPECT_EQ(read.gain, GainKind::Directive);
  EXPECT_TRUE(label_lines(PatternLabels{}).empty());
}

// The last of a repeated label counts (7, then 14.2, gives 14.2). A value with text after it, an
// empty value and "GAIN: TOTAL" give no value, and an exponent is read. title_in takes the first
// non-blank line that is not a label, without its leading blanks.
TEST(PatternLabels, ReadFromFreeText) {
  struct Case {
    std::vector<std::string> free_text;
    std::optional<double> frequency_mhz, dbi_at_0_db;
    std::optional<GainKind> gain;
    std::string title;
  };
  const Case cases[] = {
      {{}, {}, {}, {}, ""},
      {{"", "  A YAGI", "FREQUENCY MHZ: 28.5"}, 28.5, {}, {}, "A YAGI"},
      {{"FREQUENCY MHZ: 7", "DIPOLE", "FREQUENCY MHZ: 14.2", "GAIN: POWER"}, 14.2, {}, GainKind::Power, "DIPOLE"},
      {{"DBI AT 0 DB: -2.5e0", "GAIN: TOTAL"}, {}, -2.5, {}, ""},
      {{"FREQUENCY MHZ: 14 MHZ", "DBI AT 0 DB:", "FREQUENCY 14 MHZ"}, {}, {}, {}, "FREQUENCY 14 MHZ"},
  };
  for (const Case& c : cases) {
    const PatternLabels labels = labels_in(c.free_text);
    EXPECT_EQ(labels.frequency_mhz, c.frequency_mhz) << c.title;
    EXPECT_EQ(labels.dbi_at_0_db, c.dbi_at_0_db) << c.title;
    EXPECT_EQ(labels.gain, c.gain) << c.title;
    EXPECT_EQ(title_in(c.free_text), c.title);
  }
}

}  // namespace
}  // namespace kalmur
