// The pattern reader on small in-memory files: where the header is found,
// how items become samples, the fields by position, the progress row, and
// the failures that ordinary files reach.
#include "input/pattern_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <random>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "geometry/conversion.h"
#include "order/depth_sort.h"
#include "platform/system/break_request.h"
#include "tests/support/sample_fields.h"
#include "tests/support/test_run.h"

namespace kalmur {
namespace {

using testing::error_of;
using testing::Sample;
using testing::sample_from_item;
using testing::TestRun;

// Right-aligns text in a field of width blanks. Text longer than the field is kept whole, and min
// keeps the subtraction from wrapping round, so every field after it shifts right.
std::string padded_left(std::string_view text, std::size_t width) {
  return std::string(width - std::min(width, text.size()), ' ') + std::string(text);
}

// A sample item laid out as pattern files do: the vertical angle from the
// first character (positions 1-10), the other fields right-aligned in
// theirs (15-19, 28-38, 42-49, 56-63).
std::string item(std::string_view angle, std::string_view azimuth, std::string_view level3,
                 std::string_view level1 = "-3.01", std::string_view level2 = "-12.50") {
  // The angle is left-aligned from position 1.
  std::string text(angle);
  // resize pads the angle with blanks or cuts it to exactly 10 characters, so a long angle text
  // loses its tail instead of pushing the other fields along.
  text.resize(10, ' ');
  // The widths in order are 4 blanks (11-14), azimuth 5 (15-19), 8 blanks (20-27), first level 11
  // (28-38), 3 blanks (39-41), second level 8 (42-49), 6 blanks (50-55) and third level 8 (56-63),
  // which makes 63 characters when every field fits.
  text += "    " + padded_left(azimuth, 5) + std::string(8, ' ') + padded_left(level1, 11) + "   " +
          padded_left(level2, 8) + std::string(6, ' ') + padded_left(level3, 8);
  return text;
}

// Starts with ANGLE in capitals at the start of the item. The cases below show that lower or mixed
// case, a cut word, or a line with another first word is not taken for the header.
const std::string header = "ANGLE         AZIM       LEVEL1   LEVEL2      LEVEL3";
// Two lines of free text, each ended by CR LF, that come before the header and are never
// converted.
const std::string title = "RADIATION PATTERN  14.2 MHZ\r\nGAIN IN DBI\r\n";

// Ends every line, the last one included, with CR LF, which is what ends an item. A lone LF does
// not end one, as the LF-only cases show.
std::string lines(std::initializer_list<std::string> items) {
  std::string text;
  for (const std::string& line : items) text += line + "\r\n";
  return text;
}

// What a sample should become: the fields the conversion takes.
struct Expected {
  std::int16_t vertical_angle_deg, azimuth_deg;
  float third_level_db;
};

// Checks every entry from 0 to point_capacity inclusive, so entries that no sample reached must
// still match the untouched reference. Only the first difference in a table is reported, so one
// misplaced point does not flood the output.
void expect_same_table(const Table<std::int16_t>& actual, const Table<std::int16_t>& expected, const char* table,
                       const std::string& name) {
  for (int n = 0; n <= point_capacity; ++n) {
    if (actual[n] != expected[n]) {
      ADD_FAILURE() << name << ": " << table << " of point " << n << " is " << actual[n] << ", expected "
                    << expected[n];
      return;
    }
  }
}

// The point table the reader left, against one converted from the
// expected samples directly.
void expect_points(const RunState& state, const std::vector<Expected>& samples, const std::string& name) {
  // A fresh run with the same default settings converts the expected samples directly into points
  // 1, 2, ... in file order, the numbering the reader uses. largest_radius starts at 0, so a case
  // with no samples expects 0.
  TestRun reference;
  std::int16_t n = 1, largest_radius = 0;
  for (Expected sample : samples) {
    RunState& into = reference.state;
    const std::int16_t radius = convert_and_store(into.settings, into.ints, into.conversion, into.points,
                                                  sample.vertical_angle_deg, sample.azimuth_deg, sample.third_level_db, n++);
    largest_radius = std::max(largest_radius, radius);
  }
  const PointTable& expected = reference.state.points;
  expect_same_table(state.points.x, expected.x, "x", name);
  expect_same_table(state.points.y, expected.y, "y", name);
  expect_same_table(state.points.z, expected.z, "z", name);
  expect_same_table(state.points.draw_order, expected.draw_order, "draw order", name);
  expect_same_table(state.points.radius, expected.radius, "radius", name);
  EXPECT_EQ(state.reading.largest_radius, largest_radius) << name;
  // point_count must equal the number of samples, so a reading that stops early or converts extra
  // items fails here even when the tables agree.
  EXPECT_EQ(state.reading.point_count, static_cast<int>(samples.size())) << name;
}

// Each case maps a small file to the samples it must become. Before the header nothing is
// converted. After it every item is a sample, including blank lines, words, a second header and
// trailing text, and each reads as zeros where it holds no number. A comma or CR LF ends an item
// and a lone LF does not; Ctrl-Z ends the file.
TEST(PatternReader, ItemsBecomeSamples) {
  const Expected up{10, 0, 0.0f}, down{-10, 90, -6.0f}, side{45, 355, -1.25f}, blank{0, 0, 0.0f};
  const std::string up_item = item("10.0", "0", "0.00");
  const std::string down_item = item("-10.0", "90", "-6.00");
  const std::string side_item = item("45.0", "355", "-1.25");
  // Positions 11-14 as a tab and three blanks: the tab is one position.
  const std::string side_with_tab = "45.0      \t" + side_item.substr(11);
  struct Case {
    std::string name;
    std::string text;
    std::vector<Expected> samples;
  };
  // In the 60-character case the third level keeps only positions 56-60, "   -7", so -7.25 reads
  // as -7. 12.5 and 13.5 round to even, giving 12 and 14. 15.563 dB is a level that still
  // converts, and 99999 or 1E40 before the header raise no failure.
  const Case cases[] = {
      {"title, header, samples", title + lines({header, up_item, down_item}), {up, down}},
      {"header indented by blanks and a tab", lines({"  \t" + header, up_item}), {up}},
      {"a title holding the word after its start", lines({"ELEVATION ANGLE IN DEGREES", header, up_item}), {up}},
      {"lower-case header", lines({"angle  azim", up_item}), {}},
      {"mixed-case header", lines({"Angle  azim", up_item}), {}},
      {"header word cut short", lines({"ANGL", up_item}), {}},
      {"no header at all", title + lines({up_item, down_item}), {}},
      {"header ends at its comma", lines({"ANGLE, THETA  PHI", up_item}), {blank, up}},
      {"comma in a data line", lines({header, up_item + ",   " + down_item}), {up, down}},
      {"indented data lines, tab inside",
       lines({header, "   " + up_item, "\t" + down_item, side_with_tab}),
       {up, down, side}},
      {"blank lines are samples", lines({header, "", side_item, ""}), {blank, side, blank}},
      {"second header and trailing text are samples", lines({header, up_item, header, "END OF PATTERN"}),
       {up, blank, blank}},
      {"LF-only lines join into one item", lines({header}) + up_item + "\n" + down_item + "\n", {up}},
      {"Ctrl-Z ends the file", lines({header, up_item}) + "\x1a" + lines({down_item}), {up}},
      {"60-character item", lines({header, item("30.0", "20", "-7.25").substr(0, 60), side_item}),
       {{30, 20, -7.0f}, side}},
      {"angles round halves to even", lines({header, item("12.5", "13.5", "-2.00")}), {{12, 14, -2.0f}}},
      {"first and second levels have no effect", lines({header, item("10.0", "0", "0.00", "-40.0", "9.99")}), {up}},
      {"largest radius", lines({header, item("0", "0", "15.563")}), {{0, 0, 15.563f}}},
      {"items before the header are never converted",
       lines({"99999", "1E40, -40000", up_item, header, down_item}),
       {down}},
  };
  // Each case gets a fresh run, so nothing read by one case stays in the tables of the next.
  for (const Case& c : cases) {
    TestRun run;
    read_text(run.state, c.text);
    expect_points(run.state, c.samples, c.name);
  }
}

// What the reading saw of a file that leaves the picture empty without an
// error, for the warnings the program gives.
TEST(PatternReader, TellsWhyAPictureComesOutEmpty) {
  const std::string up_item = item("10.0", "0", "0.00");
  struct Case {
    std::string name;
    std::string text;
    bool header_found, line_feeds_alone;
    int samples_with_a_number;
  };
  // With LF-only lines the whole file is one item, so its start, TITLE, hides the header; after a
  // header, the joined item is one sample with a number. Words make samples without a number,
  // while the 12 in positions 15-16 counts as a number in the azimuth field.
  const Case cases[] = {
      {"samples", lines({header, up_item, up_item}), true, false, 2},
      {"no header", title + lines({up_item}), false, false, 0},
      {"LF-only lines", "TITLE\n" + header + "\n" + up_item + "\n", false, true, 0},
      {"LF-only after the header", lines({header}) + up_item + "\n" + up_item + "\n", true, true, 1},
      {"words in the columns", lines({header, "THETA     PHI  GAIN", "", "END"}), true, false, 0},
      {"one number among words", lines({header, "THETA", "              12"}), true, false, 1},
  };
  for (const Case& c : cases) {
    TestRun run;
    read_text(run.state, c.text);
    EXPECT_EQ(run.state.reading.header_found, c.header_found) << c.name;
    EXPECT_EQ(run.state.reading.line_feeds_alone, c.line_feeds_alone) << c.name;
    EXPECT_EQ(run.state.reading.samples_with_a_number, c.samples_with_a_number) << c.name;
  }
}

// A sample holds a number when some field's text yields at least one digit. A sign, a point or an
// exponent letter alone do not count, blanks inside a number do ("+ 1 2"), a letter before the
// digit in the same field stops it ("x1"), and a digit past position 63 lies outside every field.
TEST(PatternReader, ASampleHoldsANumberWhereTextToNumberReadsADigit) {
  const std::pair<std::string, bool> cases[] = {
      {"", false},          {"ABC", false},         {"-", false},        {".", false},
      {"0", true},          {"-.5", true},          {"+ 1 2", true},     {"E5", false},
      {"x1", false},        {"          x    7", true},  // the azimuth field (15-19) holds the 7
      {std::string(63, ' ') + "5", false},                 // past the last field
      {std::string(55, ' ') + "-0.25", true},
      // The digits' edges: 9 and 0 are digits, the characters beside them not.
      {"9", true},          {"-.9", true},          {"/", false},        {":", false},
  };
  for (const auto& [text, holds] : cases) EXPECT_EQ(sample_holds_a_number(text), holds) << '"' << text << '"';
}

TEST(PatternReader, FieldsByPosition) {
  struct Case {
    std::string item;
    Sample expected;
  };
  // -32768.5 rounds half to even, to -32768, the lowest angle that fits 16 bits. An empty item, or
  // one holding only the angle, reads zeros for the missing fields.
  const Case cases[] = {
      {item("-90.0", "180", "-3.25", "1.5", "-2.75"), {-90, 180, 1.5f, -2.75f, -3.25f}},
      {"", {0, 0, 0, 0, 0}},
      {"7", {7, 0, 0, 0, 0}},
      // A number that starts in the unused positions 11-14 runs on into the
      // azimuth's positions, which read the rest of it.
      {"1         2345678", {1, 678, 0, 0, 0}},
      {item("-32768.5", "-180", "0"), {-32768, -180, -3.01f, -12.5f, 0}},
      // Every field fills its columns edge to edge, with digits in the
      // columns between them: a field read one column off takes a digit
      // of its neighbour or loses its own last one.
      {"0000000457" "9999" "00090" "99999999" "-0000001.25" "999" "-0002.50" "999999" "-0006.00" "9999",
       {457, 90, -1.25f, -2.5f, -6.0f}},
  };
  for (const Case& c : cases) {
    // read_sample_item gives only the three used fields. sample_from_item from the test support
    // converts all five, so the two unused levels are checked through it.
    const SampleItem actual = read_sample_item(c.item);
    EXPECT_EQ(actual.vertical_angle_deg, c.expected.vertical_angle_deg) << c.item;
    EXPECT_EQ(actual.azimuth_deg, c.expected.azimuth_deg) << c.item;
    EXPECT_EQ(actual.third_level_db, c.expected.third_level_db) << c.item;
    // The unused levels only fail; their text is where the converter's
    // files put them.
    const Sample all_fields = sample_from_item(c.item);
    EXPECT_EQ(all_fields.first_level_db, c.expected.first_level_db) << c.item;
    EXPECT_EQ(all_fields.second_level_db, c.expected.second_level_db) << c.item;
  }
}

// The sample as the reading takes it, the unused levels looked at only for
// an exponent, against every field converted: the same numbers, the same
// failure, the same answer to whether a number was there; on items of
// every length, with plain numbers, exponents in either case and with
// either mark, blanks inside, text and numbers too large. The reader that
// keeps its fields reads them all, one after another, so that its
// lookups meet texts of every length, kept, replaced and new.
TEST(PatternReader, SampleItemsReadTogetherAsFieldByField) {
  const std::string pieces[] = {"",      " ",     "0",      "-0",     "12",   "-202.00", "   -0.94", "1E39",
                                "-1E39", "40000", "32767.5", "+.5",    "5.",   "1 2",     "\t3",      "x",
                                "-",     ".",     "7.5E1",  "-99.99", "1.2.3", "00090",  "-32768.5", "65",
                                "1d39",  "9e38",  "-4E38",  "3.4e38", "1 E 40", "E99",    "2D-50",   "1e38 x",
                                "123456789012345", "1234567890123456", ".000000000000001", "-0.0",
                                "0.5",   "-2.5",  "1,5"};
  SampleItemReader items;
  std::mt19937_64 random(11);
  for (int k = 0; k < 100000; ++k) {
    std::string text;
    // Builds free text from 0 to 9 random pieces, each followed by 0 to 6 blanks, so numbers fall
    // across field edges and texts run from empty to well past position 63.
    const int count = static_cast<int>(random() % 10);
    for (int i = 0; i < count; ++i) {
      text += pieces[random() % std::size(pieces)];
      text.append(random() % 7, ' ');
    }
    // Half the time the text is replaced by a laid-out item with a random piece in each of its
    // five fields, so every piece is also met inside its own field.
    if (random() % 2 == 0) {
      text = item(pieces[random() % std::size(pieces)], pieces[random() % std::size(pieces)],
                  pieces[random() % std::size(pieces)], pieces[random() % std::size(pieces)],
                  pieces[random() % std::size(pieces)]);
    }
    std::optional<Sample> expected;
    // All three readings run even when the reference fails; their failures must match, and values
    // are compared only when none of them fails.
    const std::optional<ErrorCode> expected_error = error_of([&] { expected = sample_from_item(text); });
    std::optional<SampleItem> actual;
    const std::optional<ErrorCode> actual_error = error_of([&] { actual = read_sample_item(text); });
    std::optional<SampleItem> kept;
    const std::optional<ErrorCode> kept_error = error_of([&] { kept = items.read(text); });
    ASSERT_EQ(actual_error, expected_error) << '"' << text << '"';
    ASSERT_EQ(kept_error, expected_error) << '"' << text << '"';
    // A failing text gives no sample to compare.
    if (expected_error) continue;
    for (const SampleItem& sample : {*actual, *kept}) {
      ASSERT_EQ(sample.vertical_angle_deg, expected->vertical_angle_deg) << '"' << text << '"';
      ASSERT_EQ(sample.azimuth_deg, expected->azimuth_deg) << '"' << text << '"';
      // Compares bit patterns, so -0.0 and 0.0, which are equal as floats, still count as
      // different.
      ASSERT_EQ(std::bit_cast<std::uint32_t>(sample.third_level_db),
                std::bit_cast<std::uint32_t>(expected->third_level_db)) << '"' << text << '"';
      // holds_a_number from both readers must match sample_holds_a_number on the same text.
      ASSERT_EQ(sample.holds_a_number, sample_holds_a_number(text)) << '"' << text << '"';
    }
  }
}

TEST(PatternReader, Failures) {
  const std::string good = item("10.0", "0", "0.00");
  struct Case {
    std::string name;
    std::string text;
    ErrorCode error;
  };
  // An empty or blank file, a header with nothing after it, and blanks after the last line break
  // all fail by reading past the end. A field out of its range, a radius too large for the table,
  // or a vertical angle of -32679 fail with Overflow; that angle's elevation is -32679 - 90 =
  // -32769.
  const Case cases[] = {
      {"empty file", "", ErrorCode::InputPastEndOfFile},
      {"blanks only", "   \t ", ErrorCode::InputPastEndOfFile},
      {"header as the last item", title + lines({header}), ErrorCode::InputPastEndOfFile},
      {"blanks after the last line break", lines({header, good}) + "   ", ErrorCode::InputPastEndOfFile},
      {"vertical angle out of range", lines({header, item("32767.5", "0", "0")}), ErrorCode::Overflow},
      {"azimuth out of range", lines({header, item("0", "40000", "0")}), ErrorCode::Overflow},
      {"first level beyond single precision", lines({header, item("0", "0", "0", "1E39")}), ErrorCode::Overflow},
      {"second level beyond single precision", lines({header, item("0", "0", "0", "0", "-1E39")}),
       ErrorCode::Overflow},
      {"third level beyond single precision", lines({header, item("0", "0", "1E39")}), ErrorCode::Overflow},
      {"radius beyond the point table", lines({header, item("0", "0", "15.5633")}), ErrorCode::Overflow},
      {"elevation below -32768", lines({header, good, item("-32679", "0", "0")}), ErrorCode::Overflow},
  };
  // Each case gets a fresh run, so a failure in one case leaves nothing behind for the next.
  for (const Case& c : cases) {
    TestRun run;
    EXPECT_EQ(error_of([&] { read_text(run.state, c.text); }), c.error) << c.name;
  }
}

TEST(PatternReader, ElevationWrapsInTheSecondProgram) {
  TestRun run(kalmur1_program());
  // Under kalmur1_program the vertical angle -32679, which overflows in the other program, is read
  // as one point.
  read_text(run.state, lines({header, item("-32679", "0", "0")}));
  TestRun reference(kalmur1_program());
  RunState& into = reference.state;
  // The reference converts the same sample directly under the same program, so the point the
  // reader stored must be the one conversion gives.
  convert_and_store(into.settings, into.ints, into.conversion, into.points, -32679, 0, 0.0f, 1);
  EXPECT_EQ(run.state.reading.point_count, 1);
  EXPECT_EQ(run.state.points.z[1], reference.state.points.z[1]);
  EXPECT_EQ(run.state.points.x[1], reference.state.points.x[1]);
}

// kalmur looks for the break request at every sample; kalmur1 reads on.
TEST(PatternReader, BreakRequest) {
  struct Case { const Program& program; std::optional<ErrorCode> error; };
  for (const Case& c : {Case{kalmur_program(), ErrorCode::Break}, {kalmur1_program(), std::nullopt}}) {
    TestRun run(c.program);
    // The request is set before the reading and cleared right after it whatever the outcome, since
    // error_of catches the failure. request_break takes no run, so a request left set would reach
    // the tests that follow.
    request_break();
    std::optional<ErrorCode> error = error_of([&] { read_text(run.state, lines({header, item("10.0", "0", "0")})); });
    clear_break_request();
    EXPECT_EQ(error, c.error) << c.program.profile.module_name;
  }
}

// Trims trailing blanks. On an all-blank row, find_last_not_of gives npos, npos + 1 wraps to 0,
// and the erase empties the string.
std::string row_text(const Console& console, int row) {
  std::string text(console.text.row_text(row));
  return text.erase(text.find_last_not_of(' ') + 1);
}

// The reading clears the screen and counts the points on row 1.
TEST(PatternReader, ProgressShowsThePointNumber) {
  const std::string good = item("10.0", "0", "0.00");
  struct Case {
    std::string text;
    std::string row;
    int frames;
  };
  // Without a header no point is read, so the row shows the label without a number and no frame is
  // drawn. Otherwise the row shows the last point number, and one frame is counted for each point.
  for (const Case& c : {Case{lines({good, good}), "Reading point number:", 0},
                        {lines({header, good}), "Reading point number: 1", 1},
                        {lines({header, good, good, good}), "Reading point number: 3", 3}}) {
    TestRun run;
    // Text placed on another row before the reading must be gone afterwards, which the check of
    // rows 2 onward shows.
    run.console.text.locate(5, 1);
    run.console.text.print("left over");
    read_text(run.state, c.text);
    EXPECT_EQ(row_text(run.console, 1), c.row);
    for (int row = 2; row <= TextScreen::rows; ++row) EXPECT_EQ(row_text(run.console, row), "") << row;
    EXPECT_EQ(run.display.frames(), c.frames) << c.row;
  }
}

// A pattern of `count` samples, 37 azimuths to a row.
std::string pattern_of(int count) {
  std::string text = title + header + "\r\n";
  for (int k = 0; k < count; ++k) {
    // Sample k sits in row k / 37 and column k % 37. Its vertical angle is row % 181, its azimuth
    // column × 10, and its level -((row × 7 + column × 3) % 400) / 10 dB. For example, k = 40 is
    // row 1, column 3: angle 1, azimuth 30, level -1.6.
    int row = k / 37, column = k % 37;
    char level[16];
    std::snprintf(level, sizeof level, "%.1f", -((row * 7 + column * 3) % 400) / 10.0);
    text += item(std::to_string(row % 181), std::to_string(column * 10), level) + "\r\n";
  }
  return text;
}

TEST(PatternReader, TooManySamples) {
  TestRun run;
  // The 15001st sample finds no room in the point table, and the place recorded for the failure
  // counts it.
  EXPECT_EQ(error_of([&] { read_text(run.state, pattern_of(15001)); }), ErrorCode::SubscriptOutOfRange);
  EXPECT_EQ(run.state.place().count, 15001);
}

// 14999 samples are the most that read and sort; one more is read but
// leaves the sort no room.
TEST(PatternReader, LargestPatternsReadAndSort) {
  struct Case {
    int samples;
    std::optional<ErrorCode> sort_error;
  };
  for (Case c : {Case{14999, std::nullopt}, {15000, ErrorCode::SubscriptOutOfRange}}) {
    TestRun run;
    read_text(run.state, pattern_of(c.samples));
    EXPECT_EQ(run.state.reading.point_count, c.samples);
    EXPECT_EQ(error_of([&] { sort_points(run.state); }), c.sort_error) << c.samples;
    if (c.sort_error) continue;
    ASSERT_EQ(run.state.sorted_count, c.samples);
    const PointTable& points = run.state.points;
    // After the sort, draw order lists points 1 to samples with x never decreasing; each
    // neighbouring pair is checked.
    for (int position = 2; position <= c.samples; ++position) {
      ASSERT_LE(points.x[points.draw_order[position - 1]], points.x[points.draw_order[position]]) << position;
    }
  }
}

// On a scale that sets radii against the peak, the one reading that finds
// the peak among its samples and then makes them points leaves what a pass
// for the peak alone and then the reading left: the peak, the points, the
// counts, and a failure with its place, wherever in the file it comes.
TEST(PatternReader, ReadingAgainstItsPeakIsAPeakPassThenTheReading) {
  const std::string good = item("10.0", "0", "0.00");
  std::string ctrl_z_inside = pattern_of(80);
  // item("1", "0", "-0.7") is sample k = 37, row 1 column 0, so the Ctrl-Z inserted before it
  // leaves 37 samples in front of it.
  ctrl_z_inside.insert(ctrl_z_inside.find(item("1", "0", "-0.7")), "\x1A");
  std::string failing_late = pattern_of(100);
  // item("2", "0", "-1.4") is sample k = 74. A first level of 1E39 inserted before it fails after
  // 74 good samples.
  failing_late.insert(failing_late.find(item("2", "0", "-1.4")), item("0", "0", "0", "1E39") + "\r\n");
  struct Case {
    std::string name;
    std::string text;
  };
  const Case cases[] = {
      {"rows of samples", pattern_of(120)},
      {"no header", lines({"JUST TEXT", "MORE TEXT"})},
      {"empty file", ""},
      {"header as the last item", title + lines({header})},
      {"a failing sample among good ones", failing_late},
      {"a radius beyond the table after the peak", lines({header, good, item("0", "10", "-40"), item("0", "20", "1E30")})},
      {"Ctrl-Z inside", ctrl_z_inside},
      {"line feeds alone", header + "\n" + good + "\n" + item("0", "10", "-3") + "\n"},
      {"too many samples", pattern_of(15001)},
  };
  // Both the power and the decibel scales set radii against the peak, so both take the peak path.
  const LevelScale scales[] = {{ScaleKind::Power, 0.0f, 0.0f}, {ScaleKind::Decibel, -40.0f, 0.0f}};
  for (const LevelScale& scale : scales) {
    for (const Case& c : cases) {
      const std::string name = c.name + (scale.kind == ScaleKind::Power ? ", power" : ", dB");
      TestRun expected, actual;
      expected.state.settings = actual.state.settings = make_settings(View{}, scale);
      SamplesKept expected_kept, actual_kept;
      std::string expected_text, actual_text;
      // The callbacks record every free-text item, joined with "|", and count the samples, so both
      // paths must hand over the same items in the same order.
      expected_kept.free_text = [&](std::string_view item) { expected_text += std::string(item) + "|"; };
      actual_kept.free_text = [&](std::string_view item) { actual_text += std::string(item) + "|"; };
      std::size_t expected_samples = 0, actual_samples = 0;
      expected_kept.sample = [&](const SampleItem&) { ++expected_samples; };
      actual_kept.sample = [&](const SampleItem&) { ++actual_samples; };
      // Runs two passes, each on its own TextFile built from the same bytes, with the peak pass
      // first; a file with no peak leaves peak_db at 0. A failure in either pass ends the lambda,
      // and that failure is what the single reading must match.
      const std::optional<ErrorCode> expected_error = error_of([&] {
        RunState& state = expected.state;
        TextFile peak_pass = TextFile::from_bytes(c.text);
        state.settings.scale.peak_db = peak_level_db(peak_pass, state.progress).value_or(0.0f);
        TextFile file = TextFile::from_bytes(c.text);
        state.reading = read_pattern(file, state.settings, state.ints, state.conversion, state.points,
                                     state.progress, &expected_kept);
      });
      // The single reading finds the peak and makes the points from one file.
      const std::optional<ErrorCode> actual_error = error_of([&] {
        RunState& state = actual.state;
        TextFile file = TextFile::from_bytes(c.text);
        state.reading = read_pattern_against_its_peak(file, state.settings, state.ints, state.conversion,
                                                      state.points, state.progress, &actual_kept);
      });
      EXPECT_EQ(actual_error, expected_error) << name;
      EXPECT_EQ(actual.state.place().count, expected.state.place().count) << name;
      EXPECT_EQ(actual.state.settings.scale.peak_db, expected.state.settings.scale.peak_db) << name;
      const Reading& got = actual.state.reading;
      const Reading& want = expected.state.reading;
      EXPECT_EQ(got.point_count, want.point_count) << name;
      EXPECT_EQ(got.largest_radius, want.largest_radius) << name;
      EXPECT_EQ(got.header_found, want.header_found) << name;
      EXPECT_EQ(got.line_feeds_alone, want.line_feeds_alone) << name;
      EXPECT_EQ(got.samples_with_a_number, want.samples_with_a_number) << name;
      EXPECT_EQ(actual_samples, expected_samples) << name;
      EXPECT_EQ(actual_text, expected_text) << name;
      const PointTable& points = actual.state.points;
      const PointTable& reference = expected.state.points;
      expect_same_table(points.x, reference.x, "x", name);
      expect_same_table(points.y, reference.y, "y", name);
      expect_same_table(points.z, reference.z, "z", name);
      expect_same_table(points.draw_order, reference.draw_order, "draw order", name);
      expect_same_table(points.radius, reference.radius, "radius", name);
    }
  }
}

// The name typed at the prompt is the file read.
TEST(PatternReader, ReadsTheFileNamedAtThePrompt) {
  // The file is named after the test and put in the temporary directory.
  const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) /
                                    (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".pat");
  // Written in binary mode so the CR LF endings reach the reader unchanged.
  std::ofstream(path, std::ios::binary) << lines({header, item("10.0", "0", "0.00")});
  // The path followed by a newline is the text typed at the prompt.
  TestRun run(kalmur_program(), path.string() + "\n");
  read_pattern_file(run.state);
  // The file is removed before the checks, so a failing check leaves no file behind.
  std::filesystem::remove(path);
  expect_points(run.state, {{10, 0, 0.0f}}, "named file");
}

TEST(PatternReader, MissingFileFailsBeforeTheScreenIsCleared) {
  TestRun run(kalmur_program(), "no_such_pattern_file.pat\n");
  EXPECT_EQ(error_of([&] { read_pattern_file(run.state); }), ErrorCode::FileNotFound);
  // The prompt's pixels are still lit when the missing file fails, so the failure comes before the
  // reading clears the screen.
  EXPECT_TRUE(std::any_of(run.screen.pixels().begin(), run.screen.pixels().end(), [](auto pixel) { return pixel; }))
      << "the prompt stays on the screen";
}

}  // namespace
}  // namespace kalmur
