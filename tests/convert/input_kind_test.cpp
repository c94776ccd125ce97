// Every input told by its first bytes, whatever its name.
#include "convert/input_kind.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/convert/msi/msi_fixture.h"
#include "tests/convert/nec/nec_listing.h"

namespace kalmur::testing {
namespace {

using convert::InputKind;

// Files read whole and inline texts are classified alike.
TEST(InputKind, ToldByContent) {
  struct Case {
    std::string head;
    InputKind kind;
  };
  // A deck may start with a blank line, be in lower case or use commas. MSI keywords without a
  // cut's count, and a CSV header that lacks its gain column, are expected to be Unknown.
  const Case cases[] = {
      {nec_listing("tests/convert/decks/dipole_free_space.nec"), InputKind::NecListing},
      {file_text(KALMUR_SOURCE_DIR "/examples/yagi_over_ground.nec"), InputKind::NecDeck},
      {"\nce\ngw 1 11 0 0 -5 0 0 5 .001\n", InputKind::NecDeck},
      {"GW,1,11,0,0,-5,0,0,5,.001\n", InputKind::NecDeck},
      {msi_fixture(), InputKind::Msi},
      {"name x\r\nhorizontal 360\r\n", InputKind::Msi},
      {"GAIN 10\nVERTICAL 360\n", InputKind::Msi},
      {"# mine\ntheta,phi,gain_dbi\n", InputKind::Csv},
      {"Theta Phi Gain_dBi\n", InputKind::Csv},
      {std::string("\x89HDF\r\n\x1a\n\0\0", 10), InputKind::Hdf5FarField},
      {file_text(KALMUR_SOURCE_DIR "/examples/dipole_free_space.pat"), InputKind::Unknown},
      {"CMOS settings\n", InputKind::Unknown},
      {"HORIZONTAL DIPOLE\nVERTICAL ONE\n", InputKind::Unknown},
      {"theta,phi\n", InputKind::Unknown},
      {"", InputKind::Unknown},
  };
  for (const Case& c : cases) {
    // Only the first input_kind_head_bytes reach the classifier, so each kind must show within
    // that prefix; shorter heads, the empty one too, pass whole.
    EXPECT_EQ(convert::input_kind(c.head.substr(0, convert::input_kind_head_bytes)), c.kind)
        << c.head.substr(0, 60);
  }
}

}  // namespace
}  // namespace kalmur::testing
