// The figures of a pattern as the programs print them: a block of text
// for people, or one JSON object for programs, with every key always
// there (null where a figure is unknown).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "figures/pattern_figures.h"
#include "figures/pattern_labels.h"

namespace kalmur {

enum class FiguresFormat { Text, Json };

// Which lines the text block holds: all, or the figures without the file
// and title lines (under a line that names them already).
enum class TextLines { All, FiguresOnly };

struct FiguresReport {
  std::string file;   // the name given
  std::string title;  // the title line, or the one asked for
  PatternLabels labels;
  PatternFigures figures;
};

// The peak in dBi, where the labels say what 0 dB stands for.
std::optional<double> peak_dbi(const FiguresReport& report);

// Lines of "name  value", rounded to hundredths of a dB and of a degree.
// Each line starts with `indent`.
std::string figures_text(const FiguresReport& report, TextLines lines = TextLines::All,
                         std::string_view indent = "");

// One JSON object on one line, numbers unrounded: file, title,
// frequency_mhz, peak_dbi, samples, peak_db, peak_azimuth, peak_elevation,
// front_to_back_db, front_to_rear_db, beamwidth_azimuth,
// beamwidth_elevation, omnidirectional.
std::string figures_json(const FiguresReport& report);
// Several, as one JSON array on one line.
std::string figures_json(std::span<const FiguresReport> reports);

}  // namespace kalmur
