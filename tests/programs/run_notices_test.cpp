// The lines a run tells on standard error about its failure.
#include "programs/run_notices.h"

#include <gtest/gtest.h>

#include "base/progress.h"
#include "programs/program.h"

namespace kalmur {
namespace {

constexpr std::uint16_t reading = static_cast<std::uint16_t>(Phase::Reading);
constexpr std::uint16_t patches = static_cast<std::uint16_t>(Phase::Patches);
const std::string too_large =
    "the picture does not fit the screen: the levels should be relative, the largest about 0 dB";

TEST(RunNotices, FailuresAreToldWithTheFileWhereItIsTheFiles) {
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
  for (const Case& c : cases) {
    EXPECT_EQ(failure_notices(*c.profile, c.code, c.place, c.file), c.notices)
        << c.profile->module_name << " error " << static_cast<int>(c.code);
  }
}

TEST(RunNotices, AnEmptyPictureIsExplained) {
  struct Case {
    Reading reading;
    std::vector<std::string> notices;
  };
  const std::string lf = "a.pat: lines end in a line feed alone, but a pattern file needs CR LF line ends: "
                         "the lines run together";
  const std::string no_header = "a.pat: no header line (one starting with ANGLE), so no sample was read";
  const Case cases[] = {
      {{.point_count = 3, .header_found = true, .samples_with_a_number = 1}, {}},
      {{.point_count = 0, .header_found = false}, {no_header}},
      {{.point_count = 0, .header_found = false, .line_feeds_alone = true}, {lf, no_header}},
      {{.point_count = 2, .header_found = true, .line_feeds_alone = true, .samples_with_a_number = 2}, {lf}},
      {{.point_count = 2, .header_found = true, .samples_with_a_number = 0},
       {"a.pat: 2 samples read, but none has a number in its columns (1-10, 15-19, 28-38, 42-49, 56-63)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(reading_notices(c.reading, "a.pat"), c.notices);
}

}  // namespace
}  // namespace kalmur
