// A pattern in all directions rebuilt from an antenna file's two cuts.
//
// Directions and cut angles, boresight along PHI 0:
//   HORIZONTAL h      THETA 90, PHI = (360 - h) mod 360 (h is a bearing)
//   VERTICAL 0..90    in front (PHI 0), v below the horizon: THETA = 90 + v
//   VERTICAL 90..270  behind (PHI 180), through the nadir up: THETA = 270 - v
//   VERTICAL 270..360 in front, above the horizon: THETA = v - 270
//
// Both methods take the vertical cut's front half for directions in front
// (|PHI| < 90) and its back half behind, and both give the vertical cut
// back exactly along its plane, and the horizontal cut exactly along the
// horizon wherever the cuts agree where they cross (boresight and back).
//   Summing: A = H(h) + V(v) - H(boresight or back), the crossing of the
//     two cuts in that half counted once.
//   Cross-weighted: A = (EH w1 + EV w2) / (w1^2 + w2^2)^(1/2), EH = H(h)
//     plus the vertical cut's horizon less the crossing, EV = V(v): the
//     two cuts' estimates weighted by how near the direction is to each cut's
//     plane, where w1 = vn (1 - hn), w2 = hn (1 - vn), and hn, vn are the
//     cuts' levels as power ratios to their crossing.
// Neither gives less than 0 dB attenuation: nothing stands above the peak.
#pragma once

#include <string_view>

#include "convert/msi/msi_file.h"
#include "convert/pattern_table.h"

namespace kalmur::convert {

enum class Rebuild { Summing, CrossWeighted };

std::string_view rebuild_name(Rebuild rebuild);

// The attenuation in dB at a direction of whole degrees, THETA 0 to 180.
double rebuilt_attenuation(const MsiFile& file, Rebuild rebuild, int theta_deg, int phi_deg);

// Every direction of whole degrees, THETA 0 to 180 and PHI 0 to 359, the
// level minus the attenuation, 0 dB standing for the file's gain in dBi;
// labelled with the file's name, make and comments and the method.
PatternTable table_of(const MsiFile& file, Rebuild rebuild);

}  // namespace kalmur::convert
