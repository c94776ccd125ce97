// The one table every input format becomes and every output format is
// made from: a reader turns its file into PatternTables, a writer takes a
// PatternTable, so a new format is one reader or one writer.
//
// Its shape:
//   - samples: directions as THETA (0 straight up, 90 in the horizontal
//     plane, 180 straight down) and PHI (azimuth, counterclockwise seen
//     from above, 0 along the x axis), both in degrees, in any order, and
//     at each direction up to three levels in dB: two components (the
//     vertical and horizontal, or major and minor axis, parts) and the
//     total. A source that gives only the total sets the components to
//     no_field_db and their names to "-".
//   - dbi_at_0_db: what a level of 0 dB stands for, in dBi. A source in
//     dBi has 0 here; one whose levels are relative to its peak gives the
//     peak gain.
//   - gain: which gain the levels are (power gain, or directive gain
//     which is the directivity).
//   - frequency_mhz: 0 when the source tells none.
//   - labels: free text about where the pattern came from (a deck's
//     comments, a vendor file's name and keys), one line each.
//   - gain_names: the column headings of the three levels.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "figures/pattern_labels.h"  // GainKind

namespace kalmur::convert {

// NEC's level where there is no field at all; also the level of a
// component a source does not give.
constexpr double no_field_db = -999.99;

// One direction and its levels.
struct PatternSample {
  double theta_deg = 0;   // 0 straight up, 90 in the horizontal plane
  double phi_deg = 0;     // azimuth
  double first_db = 0;    // vertical (or major-axis) gain
  double second_db = 0;   // horizontal (or minor-axis) gain
  double total_db = 0;
};

// A direction of a source that gives only the total level.
inline PatternSample total_only(double theta_deg, double phi_deg, double total_db) {
  return {theta_deg, phi_deg, no_field_db, no_field_db, total_db};
}

struct PatternTable {
  int title_line = 0;          // where the table starts in its source; 0 unknown
  double frequency_mhz = 0;    // 0 when the source tells none
  double dbi_at_0_db = 0;      // what a level of 0 dB stands for, in dBi
  GainKind gain = GainKind::Power;
  std::array<std::string, 3> gain_names{"-", "-", "TOTAL"};  // the column headings, "VERTC" ...
  std::vector<std::string> labels;        // free text, one line each
  std::vector<PatternSample> samples;     // in the source's order
};

}  // namespace kalmur::convert
