// The level scales: what fraction of the peak's radius a level some dB
// below the peak is drawn at, and back.
#pragma once

#include <string>

#include "base/settings.h"

namespace kalmur {

// The fraction of the peak's radius for a level `below_peak_db` dB under
// the peak (the voltage scale's fraction is the amplitude's, against the
// peak's amplitude). Never negative; above 1 only for a level above the
// peak.
long double radius_fraction(const LevelScale& scale, long double below_peak_db);

// The dB below the peak that a fraction of the peak's radius stands for:
// the inverse of radius_fraction, for fractions from 0 to 1. A fraction of
// 0 is infinitely far down on the scales that never reach the centre, and
// at the floor (or anywhere below it) on the decibel scale.
long double below_peak_db(const LevelScale& scale, long double fraction);

// The scale as --scale names it: "voltage", "power", "arrl", "db:-30".
std::string scale_name(const LevelScale& scale);

}  // namespace kalmur
