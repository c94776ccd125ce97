// The far field that openEMS's near-field to far-field transform (nf2ff)
// writes as HDF5, read into pattern tables of directivity in dBi, one
// table a frequency.
//
// The file's layout, as the installed engine writes it:
//   /Mesh/theta, /Mesh/phi         the directions, in radians (THETA from +z)
//   /Mesh/r                        the radius the field is given at, in m
//   /nf2ff attributes Frequency    in Hz, one a frequency
//                     Prad         the radiated power, in W
//                     Dmax         the peak directivity, as a ratio
//   /nf2ff/E_theta/FD/f<n>_real, f<n>_imag   the field's THETA component
//   /nf2ff/E_phi/FD/f<n>_real, f<n>_imag     and its PHI component,
//       in V/m, at frequency n, each PHI count x THETA count
#pragma once

#include <complex>
#include <string>
#include <string_view>
#include <vector>

#include "convert/pattern_table.h"

namespace kalmur::convert {

// The field at one frequency, PHI major: [phi index * theta count + theta index].
struct FarFieldAtFrequency {
  double frequency_hz = 0;
  double radiated_power_w = 0;
  double stored_peak_directivity = 0;  // openEMS's own Dmax, a ratio
  std::vector<std::complex<double>> e_theta;
  std::vector<std::complex<double>> e_phi;
};

struct FarField {
  std::vector<double> theta_deg;
  std::vector<double> phi_deg;
  double radius_m = 0;
  std::vector<FarFieldAtFrequency> frequencies;  // at least one
};

// Whether a file's first bytes are HDF5 holding the groups nf2ff writes
// at its top (Mesh and nf2ff), whose names the root group's heap keeps
// within the first kilobytes.
bool looks_like_openems(std::string_view head);

// Throws ConversionError for a file that is not HDF5, is cut short, or
// is HDF5 without the far field's groups, datasets and attributes.
FarField read_far_field_file(const std::string& path);

// One table a frequency: the directivity of each direction in dBi, the
// total and its THETA and PHI polarised parts. Throws ConversionError
// when a frequency's radiated power is not a positive number.
std::vector<PatternTable> directivity_tables(const FarField& field);

std::vector<PatternTable> read_openems_far_field(const std::string& path);

}  // namespace kalmur::convert
