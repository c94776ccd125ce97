// A planning tool's antenna file: header keys, one a line, then two cuts
// of 360 whole-degree points each, every value the attenuation in dB
// below the peak (0 or more).
//
//   NAME SECTOR 65
//   FREQUENCY 1800
//   GAIN 15.35 dBd          (dBd unless dBi follows; dBi = dBd + 2.15)
//   HORIZONTAL 360
//   0 0.00                  (bearing h, clockwise from boresight seen from above)
//   ...
//   VERTICAL 360
//   0 0.00                  (v below the horizon in front, on through the
//   ...                      nadir and behind, 270 the zenith)
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kalmur::convert {

constexpr int cut_points = 360;
constexpr double dbd_in_dbi = 2.15;  // a half-wave dipole's gain

using Cut = std::array<double, cut_points>;  // index: the whole angle in degrees

struct MsiFile {
  std::string name;
  std::string make;
  double frequency_mhz = 0;        // 0 when the file tells none
  double gain_dbi = 0;             // of the peak, where the cuts are 0
  std::string tilt;                // as the file words it ("ELECTRICAL", "2")
  std::optional<double> h_width_deg, v_width_deg, front_to_back_db;
  std::vector<std::string> comments;
  std::vector<std::pair<std::string, std::string>> other_keys;  // vendor keys, as written
  Cut horizontal{};
  Cut vertical{};
};

// "HORIZONTAL 360", "vertical 360": a cut's key and its count of points.
bool is_cut_line(std::string_view line);

// A file of this size is no antenna file: it is refused unread.
constexpr std::size_t largest_msi_bytes = 1 << 20;

// Throws ConversionError with the line number for a cut of the wrong
// length, a missing cut, a non-number, a negative attenuation or an angle
// out of place.
MsiFile parse_msi(std::string_view text);

// The file's text, CR LF line ends, attenuations to hundredths.
std::string msi_text(const MsiFile& file);

}  // namespace kalmur::convert
