// The figures as printed: every JSON key always there, null where unknown,
// text escaped by the library; the text block's lines.
#include "figures/figures_report.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace kalmur {
namespace {

const char* const keys[] = {"file",           "title",           "frequency_mhz",     "peak_dbi",
                            "samples",        "peak_db",         "peak_azimuth",      "peak_elevation",
                            "front_to_back_db", "front_to_rear_db", "beamwidth_azimuth", "beamwidth_elevation",
                            "omnidirectional"};

FiguresReport beam_report() {
  FiguresReport report{"yagi \"28\".pat", "A YAGI\tAT 28 MHZ", {28.5, 11.89, GainKind::Power}, {}};
  PatternFigures& figures = report.figures;
  figures.samples = 703;
  figures.peak_db = -0.25;
  figures.peak = Direction{25, 0};
  figures.front_to_back_db = 22.23;
  figures.front_to_rear_db = 17.5;
  figures.beamwidth_azimuth = Beamwidth{61.25, -30.625, 30.625};  // halves to even: 30.62
  figures.beamwidth_elevation = Beamwidth{28, 13, 41};
  figures.vertical_angles = {19, 0, 90, 5};
  figures.azimuths = {37, 0, 360, 10};
  return report;
}

TEST(FiguresReport, JsonHoldsEveryKeyAlways) {
  const nlohmann::json beam = nlohmann::json::parse(figures_json(beam_report()));
  FiguresReport empty;
  empty.file = "empty.pat";
  const nlohmann::json nothing = nlohmann::json::parse(figures_json(empty));
  ASSERT_EQ(beam.size(), std::size(keys));
  ASSERT_EQ(nothing.size(), std::size(keys));
  for (const char* key : keys) {
    EXPECT_TRUE(beam.contains(key)) << key;
    EXPECT_TRUE(nothing.contains(key)) << key;
  }
  EXPECT_EQ(beam["file"], "yagi \"28\".pat");
  EXPECT_EQ(beam["title"], "A YAGI\tAT 28 MHZ");
  EXPECT_EQ(beam["frequency_mhz"], 28.5);
  EXPECT_EQ(beam["peak_dbi"], 11.64);
  EXPECT_EQ(beam["peak_db"], -0.25);
  EXPECT_EQ(beam["peak_elevation"], 25);
  EXPECT_EQ(beam["beamwidth_azimuth"], 61.25);
  EXPECT_EQ(beam["beamwidth_elevation"], 28);
  EXPECT_EQ(beam["samples"], 703);
  EXPECT_EQ(beam["omnidirectional"], false);
  for (const char* key : {"frequency_mhz", "peak_dbi", "peak_db", "peak_azimuth", "peak_elevation",
                          "front_to_back_db", "front_to_rear_db", "beamwidth_azimuth", "beamwidth_elevation"}) {
    EXPECT_TRUE(nothing[key].is_null()) << key;
  }
  EXPECT_EQ(nothing["omnidirectional"], false);
  EXPECT_EQ(nothing["samples"], 0);
}

TEST(FiguresReport, JsonKeepsTextThatIsNotUtf8) {
  FiguresReport report;
  report.title = "ANTENNE \xE9T\xE9";  // Latin-1
  const nlohmann::json json = nlohmann::json::parse(figures_json(report));
  EXPECT_TRUE(json["title"].get<std::string>().starts_with("ANTENNE "));
}

TEST(FiguresReport, TextBlockLines) {
  const std::string beam = figures_text(beam_report());
  for (const char* line : {"frequency        28.5 MHz\n", "samples          703\n",
                           "vertical angles  0 to 90 step 5 deg\n",
                           "peak             -0.25 dB = 11.64 dBi power gain at azimuth 0 deg, elevation 25 deg\n",
                           "front-to-back    22.23 dB\n", "-3 dB azimuth    61.25 deg (from -30.62 to 30.62)\n",
                           "-3 dB elevation  28 deg (from 13 to 41)\n"}) {
    EXPECT_NE(beam.find(line), std::string::npos) << line << "in\n" << beam;
  }
  FiguresReport omni = beam_report();
  omni.figures.omnidirectional = true;
  omni.figures.beamwidth_azimuth.reset();
  omni.labels = {};
  const std::string text = figures_text(omni);
  EXPECT_NE(text.find("-3 dB azimuth    omnidirectional"), std::string::npos) << text;
  EXPECT_NE(text.find("frequency        n/a\n"), std::string::npos) << text;
  EXPECT_NE(text.find("peak             -0.25 dB at azimuth"), std::string::npos) << text;
}

}  // namespace
}  // namespace kalmur
