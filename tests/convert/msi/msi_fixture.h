// An antenna file written by hand from the format, with cuts that differ
// at every angle and run differently either way round, so that a mirrored,
// turned or swapped reading shows: H(h) = h / 20, V(v) = v / 20 + sin(v) / 2,
// each to hundredths. They meet where they cross: 0 at boresight, 9 behind.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>

#include "convert/msi/msi_file.h"

namespace kalmur::testing {

inline double hundredths_of(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return std::strtod(text, nullptr);
}

inline double fixture_horizontal(int h) { return hundredths_of(h / 20.0); }
inline double fixture_vertical(int v) {
  return hundredths_of(v / 20.0 + std::sin(v * std::numbers::pi / 180) / 2);
}

inline std::string fixture_cut(const char* name, double (*attenuation)(int)) {
  std::string text = std::string(name) + " 360\r\n";
  for (int angle = 0; angle < 360; ++angle) {
    char line[64];
    std::snprintf(line, sizeof line, "%d %.2f\r\n", angle, attenuation(angle));
    text += line;
  }
  return text;
}

inline std::string msi_fixture(const std::string& header = "NAME TEST SECTOR\r\nMAKE WORKSHOP\r\nFREQUENCY 1800\r\n"
                                                           "GAIN 15.35 dBd\r\nTILT ELECTRICAL\r\n") {
  return header + fixture_cut("HORIZONTAL", fixture_horizontal) + fixture_cut("VERTICAL", fixture_vertical);
}

}  // namespace kalmur::testing
