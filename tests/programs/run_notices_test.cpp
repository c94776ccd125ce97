// The lines a run tells on standard error about its failure.
#include "programs/run_notices.h"

#include <gtest/gtest.h>

#include "base/progress.h"
#include "programs/program.h"

namespace kalmur {
namespace {

// Place keeps its phase as a 16-bit number, so the two phases the tables use by name are cast once
// here; other rows give the phase as a bare number, such as 6 or 1.
constexpr std::uint16_t reading = static_cast<std::uint16_t>(Phase::Reading);
constexpr std::uint16_t patches = static_cast<std::uint16_t>(Phase::Patches);
// The second line that an illegal function call in the patch phase adds. Both profiles share it,
// so it is written only once.
const std::string too_large =
    "the picture does not fit the screen: the levels should be relative, the largest about 0 dB";

// The table pins which failures name the file. Not-found and past-end failures add ": " and the
// file name, but only when the name is not empty. Overflow and subscript failures never name it.
// An illegal call in the patch phase adds too_large for either profile, but the same call in phase
// 1 does not. A break gives no lines at all.
TEST(RunNotices, FailuresAreToldWithTheFileWhereItIsTheFiles) {
  // The profile is kept as a pointer because the profiles come back by reference from functions.
  // The notices are the expected lines in order.
  struct Case {
    const Profile* profile;
    ErrorCode code;
    Place place;
    std::string_view file;
    std::vector<std::string> notices;
  };
  const Case cases[] = {
      {&kalmur_profile(), ErrorCode::FileNotFound, {reading, 0}, "nosuch.pat", {"File not found: nosuch.pat"}},
      {&kalmur_profile(), ErrorCode::PathNotFound, {reading, 0}, "no/such.pat", {"Path not found: no/such.pat"}},
      {&kalmur_profile(), ErrorCode::InputPastEndOfFile, {reading, 3}, "short.pat",
       {"Input past end of file: short.pat"}},
      {&kalmur_profile(), ErrorCode::InputPastEndOfFile, {reading, 0}, "", {"Input past end of file"}},
      {&kalmur_profile(), ErrorCode::Overflow, {reading, 7}, "big.pat", {"Overflow"}},
      {&kalmur_profile(), ErrorCode::SubscriptOutOfRange, {6, 15000}, "many.pat", {"Subscript out of range"}},
      {&kalmur_profile(), ErrorCode::IllegalFunctionCall, {patches, 40}, "loud.pat",
       {"Illegal function call", too_large}},
      {&kalmur1_profile(), ErrorCode::IllegalFunctionCall, {patches, 40}, "loud.pat",
       {"Illegal function call", too_large}},
      {&kalmur_profile(), ErrorCode::IllegalFunctionCall, {1, 0}, "", {"Illegal function call"}},
      {&kalmur1_profile(), ErrorCode::AdvancedFeatureUnavailable, {1, 0}, "", {"Feature unavailable"}},
      {&kalmur_profile(), ErrorCode::Break, {reading, 2}, "a.pat", {}},
  };
  // Each failure message carries the profile's module name and the numeric code, so the row that
  // failed can be found in the table.
  for (const Case& c : cases) {
    EXPECT_EQ(failure_notices(*c.profile, c.code, c.place, c.file), c.notices)
        << c.profile->module_name << " error " << static_cast<int>(c.code);
  }
}

// A picture that fails on the screen under --view names the view; a
// failure elsewhere does not.
TEST(RunNotices, AViewThatFailsIsNamed) {
  // Every row uses kalmur_profile and the file "a.pat", so only the code, the place and the lines
  // vary.
  struct Case {
    ErrorCode code;
    Place place;
    std::vector<std::string> notices;
  };
  // The rings phase is a third phase in which a failure names the view, as the patch phase does.
  constexpr std::uint16_t rings = static_cast<std::uint16_t>(Phase::Rings);
  // With a view given, the illegal call's too_large line is extended with the view and "another
  // view may fit". An overflow while drawing gets a "could not be drawn" line. An overflow while
  // reading still gets only its own line.
  const Case cases[] = {
      {ErrorCode::IllegalFunctionCall, {patches, 40},
       {"Illegal function call",
        "the picture seen from --view 90,0 does not fit the screen: the levels should be relative, the largest "
        "about 0 dB, or another view may fit"}},
      {ErrorCode::Overflow, {patches, 40},
       {"Overflow", "the picture seen from --view 90,0 could not be drawn: another view may fit"}},
      {ErrorCode::Overflow, {rings, 3},
       {"Overflow", "the picture seen from --view 90,0 could not be drawn: another view may fit"}},
      {ErrorCode::Overflow, {reading, 7}, {"Overflow"}},
  };
  for (const Case& c : cases) {
    // The fifth argument is the view exactly as it was typed after --view. It appears inside the
    // expected lines as "--view 90,0".
    EXPECT_EQ(failure_notices(kalmur_profile(), c.code, c.place, "a.pat", "90,0"), c.notices)
        << "error " << static_cast<int>(c.code) << " in phase " << c.place.phase;
  }
}

// reading_notices turns a summary of what reading found, together with what the file looks like,
// into lines that say why no picture came out. An empty result means there is nothing to explain.
TEST(RunNotices, AnEmptyPictureIsExplained) {
  struct Case {
    Reading reading;
    FileLook look;
    std::vector<std::string> notices;
  };
  // When both apply, the line-end notice comes before the missing-header notice, as the third case
  // shows.
  const std::string lf = "a.pat: lines end in a line feed alone, but a pattern file needs CR LF line ends: "
                         "the lines run together";
  const std::string no_header = "a.pat: no header line (one starting with ANGLE), so no sample was read";
  // This text follows "a.pat: " and the sample count. In these cases 38, 37 and 1 samples get it,
  // while 39 samples get no notice at all.
  const std::string one_row = " samples, fewer than two rows of 37 (azimuths 0 to 360 by 10 at each vertical angle), "
                              "so no patch is drawn";
  // The polar suggestion follows the one-row notice for 37 and 38 samples but not for 1.
  const std::string polar = "a.pat: one row makes no surface: draw the cut as a polar plot with --polar az (an "
                            "azimuth cut) or --polar el (a vertical cut)";
  // Each look sets just one flag. An empty {} leaves them all unset.
  const FileLook listing{.nec_listing = true}, deck{.nec_deck = true}, utf16{.utf16 = true};
  // In the first row, 39 samples are enough even though only one of them has a number: no notice
  // is given.
  const Case cases[] = {
      {{.point_count = 39, .header_found = true, .samples_with_a_number = 1}, {}, {}},
      {{.point_count = 0, .header_found = false}, {}, {no_header}},
      {{.point_count = 0, .header_found = false, .line_feeds_alone = true}, {}, {lf, no_header}},
      {{.point_count = 74, .header_found = true, .line_feeds_alone = true, .samples_with_a_number = 74}, {}, {lf}},
      {{.point_count = 2, .header_found = true, .samples_with_a_number = 0},
       {},
       {"a.pat: 2 samples read, but none has a number in its columns (1-10, 15-19, 28-38, 42-49, 56-63)"}},
      {{.point_count = 38, .header_found = true, .samples_with_a_number = 38}, {}, {"a.pat: 38" + one_row, polar}},
      {{.point_count = 37, .header_found = true, .samples_with_a_number = 37}, {}, {"a.pat: 37" + one_row, polar}},
      {{.point_count = 1, .header_found = true, .samples_with_a_number = 1}, {}, {"a.pat: 1" + one_row}},
      // The engine's own files: what to run instead, and no word of their line ends.
      {{.point_count = 0, .header_found = false, .line_feeds_alone = true},
       listing,
       {no_header, "a.pat is a NEC output listing, not a pattern file: convert it first with kalmur-convert a.pat "
                   "-o a.pat.pat, then draw a.pat.pat"}},
      {{.point_count = 0, .header_found = false, .line_feeds_alone = true},
       deck,
       {no_header, "a.pat is a NEC input deck, not a pattern file: convert it first with kalmur-convert a.pat -o "
                   "a.pat.pat (which runs it through nec2c), then draw a.pat.pat"}},
      // UTF-16 is told on its own, not as line ends.
      {{.point_count = 0, .header_found = false, .line_feeds_alone = true}, utf16, {no_header}},
  };
  // The point count is streamed on failure to tell the rows apart.
  for (const Case& c : cases) EXPECT_EQ(reading_notices(c.reading, "a.pat", c.look), c.notices) << c.reading.point_count;
  // A polar plot needs no rows: a single cut is what it draws. What keeps
  // any drawing empty is told alike.
  const Reading one_cut{.point_count = 37, .header_found = true, .samples_with_a_number = 37};
  // Under Drawing::PolarPlot, the 37-sample single cut that gets two notices in the table gets
  // none.
  EXPECT_EQ(reading_notices(one_cut, "a.pat", {}, Drawing::PolarPlot), std::vector<std::string>{});
  const Reading headless{.point_count = 0, .header_found = false};
  // A missing header is still told under a polar plot.
  EXPECT_EQ(reading_notices(headless, "a.pat", {}, Drawing::PolarPlot), std::vector<std::string>{no_header});
}

}  // namespace
}  // namespace kalmur
