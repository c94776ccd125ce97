// The far-field reader on what openEMS itself wrote for a dipole and a
// patch (tools/make_openems_fixtures.py), on a made-up field whose
// directivity is known in closed form, and on files it must refuse.
#include "convert/openems/openems_far_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "convert/conversion_error.h"
#include "convert/input_reader.h"
#include "convert/output_writer.h"
#include "tests/support/far_field_writer.h"

namespace kalmur::testing {
namespace {

using convert::ConversionError;
using convert::PatternSample;
using convert::PatternTable;

const std::string fixtures = "tests/convert/openems/";

const PatternSample& sample_at(const PatternTable& table, double theta_deg, double phi_deg) {
  for (const PatternSample& sample : table.samples) {
    if (sample.theta_deg == theta_deg && sample.phi_deg == phi_deg) return sample;
  }
  throw std::runtime_error("no direction THETA " + std::to_string(theta_deg) + " PHI " + std::to_string(phi_deg));
}

const PatternSample& peak_of(const PatternTable& table) {
  return *std::max_element(table.samples.begin(), table.samples.end(),
                           [](const PatternSample& a, const PatternSample& b) { return a.total_db < b.total_db; });
}

std::string temporary_path(const std::string& name) {
  return (std::filesystem::path(::testing::TempDir()) / ("kalmur_openems_" + name)).string();
}

// Each table's peak is where the antenna radiates most, and its level is
// the Dmax that openEMS worked out itself from the same field: the two
// agree to rounding, so the radiated power, the radius and the wave
// impedance all enter as they should.
TEST(OpenemsFarField, PeakDirectivityIsTheOneOpenemsStores) {
  struct Case {
    std::string file;
    std::size_t table;
    double frequency_mhz;
    double peak_theta_deg;  // broadside for the dipole, straight up for the patch
  };
  const Case cases[] = {
      {"dipole.h5", 0, 945, 90},
      {"dipole.h5", 1, 1417.5, 90},
      {"patch.h5", 0, 2190, 0},
  };
  for (const Case& c : cases) {
    const convert::FarField field = convert::read_far_field_file(fixtures + c.file);
    const std::vector<PatternTable> tables = convert::directivity_tables(field);
    ASSERT_EQ(tables.size(), field.frequencies.size()) << c.file;
    const PatternTable& table = tables.at(c.table);
    EXPECT_DOUBLE_EQ(table.frequency_mhz, c.frequency_mhz) << c.file;
    EXPECT_EQ(table.gain, GainKind::Directive);
    EXPECT_EQ(table.dbi_at_0_db, 0);
    EXPECT_EQ(table.samples.size(), 37u * 73u);
    const PatternSample& peak = peak_of(table);
    EXPECT_EQ(peak.theta_deg, c.peak_theta_deg) << c.file << " table " << c.table;
    EXPECT_NEAR(peak.total_db, 10 * std::log10(field.frequencies[c.table].stored_peak_directivity), 1e-6)
        << c.file << " table " << c.table;
  }
}

// A half-wave dipole radiates 2.15 dBi broadside. The 5 degree mesh holds
// the broadside directions exactly, so the mesh of directions adds no
// error; what is left is the antenna's and the engine's: at its resonance
// the dipole is 0.445 wavelengths long, whose sinusoidal current gives
// 2.06 dBi, and the coarse FDTD mesh gives 2.05. 0.15 dB holds that and
// still tells a short dipole's 1.76 dBi or a power taken twice (3 dB).
TEST(OpenemsFarField, DipoleIsAHalfWaveDipole) {
  const PatternTable table = convert::read_openems_far_field(fixtures + "dipole.h5").at(0);
  for (double phi_deg = 0; phi_deg <= 360; phi_deg += 45) {
    const PatternSample& broadside = sample_at(table, 90, phi_deg);
    EXPECT_NEAR(broadside.total_db, 2.15, 0.15) << "PHI " << phi_deg;
    // Along z, all of the field is E_theta: vertical polarisation.
    EXPECT_NEAR(broadside.first_db, broadside.total_db, 1e-6);
    EXPECT_LT(broadside.second_db, broadside.total_db - 60);
  }
  EXPECT_LT(sample_at(table, 0, 0).total_db, -40) << "a null along the dipole's axis";
  EXPECT_LT(sample_at(table, 180, 90).total_db, -40);
  // The half-wave dipole's pattern, cos(90 cos THETA) / sin THETA, is
  // 4.04 dB down at THETA 45 (a short dipole's would be 3.01).
  EXPECT_NEAR(sample_at(table, 45, 30).total_db, 2.15 - 4.04, 0.15);
}

// A made-up field known in closed form, a short dipole along x:
// E_theta = cos THETA cos PHI, E_phi = -sin PHI, radiating 8 pi / 3 r^2 / 2 Z0,
// so that the directivity is 1.5 (1 - sin^2 THETA cos^2 PHI). Directions
// that tell THETA from PHI and E_theta from E_phi.
TEST(OpenemsFarField, KnownDirectionsOfAMadeUpField) {
  const double impedance_ohm = 4e-7 * std::numbers::pi * 299792458.0;
  MadeUpFarField made_up;
  made_up.frequencies_hz = {433.92e6};
  made_up.radiated_power_w = 8 * std::numbers::pi / 3 / (2 * impedance_ohm);
  made_up.field = [](double theta, double phi) {
    return std::pair<std::complex<double>, std::complex<double>>{std::cos(theta) * std::cos(phi), -std::sin(phi)};
  };
  const std::string path = temporary_path("made_up.h5");
  write_far_field(path, made_up);
  const std::vector<PatternTable> tables = convert::read_openems_far_field(path);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_DOUBLE_EQ(tables[0].frequency_mhz, 433.92);
  const double short_dipole_dbi = 10 * std::log10(1.5);
  struct Case {
    double theta_deg, phi_deg;
    double vertical_db, horizontal_db, total_db;
  };
  const Case cases[] = {
      {90, 90, convert::no_field_db, short_dipole_dbi, short_dipole_dbi},     // broadside, all E_phi
      {0, 0, short_dipole_dbi, convert::no_field_db, short_dipole_dbi},       // straight up, all E_theta
      {90, 0, convert::no_field_db, convert::no_field_db, convert::no_field_db},  // along the dipole
      {45, 90, convert::no_field_db, short_dipole_dbi, short_dipole_dbi},
      {60, 180, 10 * std::log10(1.5 * 0.25), convert::no_field_db, 10 * std::log10(1.5 * 0.25)},
  };
  for (const Case& c : cases) {
    const PatternSample& sample = sample_at(tables[0], c.theta_deg, c.phi_deg);
    const auto expect_level = [&](double actual, double expected, const char* which) {
      // A level with no field comes out at the floor, or tens of dB down
      // where float32 angles leave a trace of one.
      if (expected <= convert::no_field_db) {
        EXPECT_LT(actual, -100) << which << " at THETA " << c.theta_deg << " PHI " << c.phi_deg;
      } else {
        EXPECT_NEAR(actual, expected, 1e-6) << which << " at THETA " << c.theta_deg << " PHI " << c.phi_deg;
      }
    };
    expect_level(sample.first_db, c.vertical_db, "VERTC");
    expect_level(sample.second_db, c.horizontal_db, "HORIZ");
    expect_level(sample.total_db, c.total_db, "TOTAL");
  }
  std::filesystem::remove(path);
}

TEST(OpenemsFarField, TheConverterTellsAFarFieldByItsContent) {
  std::ifstream file(fixtures + "dipole.h5", std::ios::binary);
  std::string head(convert::input_kind_head_bytes, '\0');
  file.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(file.gcount()));
  EXPECT_TRUE(convert::looks_like_openems(head));
  EXPECT_EQ(convert::input_kind(head), convert::InputKind::Hdf5FarField);

  std::ifstream near(fixtures + "near_field.h5", std::ios::binary);
  std::string near_head(4096, '\0');
  near.read(near_head.data(), static_cast<std::streamsize>(near_head.size()));
  EXPECT_FALSE(convert::looks_like_openems(near_head)) << "a field dump, HDF5 without nf2ff's group";
  EXPECT_FALSE(convert::looks_like_openems("Mesh nf2ff, as text"));

  // Read through the converter's one entry, with a name that says nothing.
  const std::string renamed = temporary_path("far_field.out");
  std::filesystem::copy_file(fixtures + "dipole.h5", renamed, std::filesystem::copy_options::overwrite_existing);
  const convert::Input input = convert::read_input(renamed, {});
  EXPECT_EQ(input.kind, convert::InputKind::Hdf5FarField);
  ASSERT_EQ(input.tables.size(), 2u);
  EXPECT_DOUBLE_EQ(input.tables[1].frequency_mhz, 1417.5);
  std::filesystem::remove(renamed);
  // Its 5 degree mesh, PHI 0 to 360 in float32 radians, lays out as the
  // picture's rows: a pattern file in dBi.
  convert::OutputOptions options;
  options.pattern.scale = convert::LevelScale::Dbi;
  const std::string pattern = convert::output_text(input.tables[0], options);
  EXPECT_NE(pattern.find("FREQUENCY 945 MHZ"), std::string::npos) << pattern.substr(0, 300);
  EXPECT_NE(pattern.find("LARGEST TOTAL DIRECTIVE GAIN 2.05 DBI"), std::string::npos) << pattern.substr(0, 300);
}

TEST(OpenemsFarField, RefusesWhatIsNoWholeFarField) {
  const auto two_frequencies = [] {
    MadeUpFarField made_up;
    made_up.frequencies_hz = {1e9, 2e9};
    made_up.field = [](double theta, double) {
      return std::pair<std::complex<double>, std::complex<double>>{std::sin(theta), 0};
    };
    return made_up;
  };
  MadeUpFarField missing_frequency = two_frequencies();
  missing_frequency.frequencies_with_field = 1;
  MadeUpFarField theta_major = two_frequencies();
  theta_major.theta_major = true;
  MadeUpFarField no_power = two_frequencies();
  no_power.radiated_power_w = 0;

  std::ifstream dipole(fixtures + "dipole.h5", std::ios::binary);
  const std::string whole{std::istreambuf_iterator<char>(dipole), {}};
  struct Case {
    std::string name;
    std::function<void(const std::string&)> make;
    std::string message;
  };
  const auto write_bytes = [](std::string bytes) {
    return [bytes](const std::string& path) { std::ofstream(path, std::ios::binary) << bytes; };
  };
  const auto write_made_up = [](MadeUpFarField made_up) {
    return [made_up](const std::string& path) { write_far_field(path, made_up); };
  };
  const auto copy_of = [](const std::string& fixture) {
    return [fixture](const std::string& path) {
      std::filesystem::copy_file(fixture, path, std::filesystem::copy_options::overwrite_existing);
    };
  };
  const Case cases[] = {
      {"cut_in_half.h5", write_bytes(whole.substr(0, whole.size() / 2)),
       "an HDF5 file cut short: " + std::to_string(whole.size() / 2) + " of its " + std::to_string(whole.size()) +
           " bytes"},
      {"cut_at_the_end.h5", write_bytes(whole.substr(0, whole.size() - 100)), "an HDF5 file cut short: "},
      {"signature_only.h5", write_bytes(whole.substr(0, 8)), "a damaged HDF5 file, which HDF5 cannot open: "},
      {"text.h5", write_bytes("theta,phi,gain_dbi\n0,0,1\n"), "not an HDF5 file"},
      {"near_field.h5", copy_of(fixtures + "near_field.h5"),
       "an HDF5 file without a far field: no /nf2ff (it holds /FieldData, /Mesh)"},
      {"missing_frequency.h5", write_made_up(missing_frequency), "no /nf2ff/E_theta/FD/f1_real"},
      {"theta_major.h5", write_made_up(theta_major),
       "/nf2ff/E_theta/FD/f0_real holds 37 x 73 values where 73 x 37 values were expected"},
      {"no_power.h5", write_made_up(no_power), "the radiated power at 1000 MHz is not a number above 0 W"},
  };
  for (const Case& c : cases) {
    const std::string path = temporary_path(c.name);
    c.make(path);
    try {
      convert::read_openems_far_field(path);
      ADD_FAILURE() << c.name << " was read";
    } catch (const ConversionError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.name << ": " << error.what();
    }
    std::filesystem::remove(path);
  }
  EXPECT_THROW(convert::read_openems_far_field(temporary_path("missing.h5")), ConversionError);
}

}  // namespace
}  // namespace kalmur::testing
