// The labels a pattern file carries in its free text, one line each, for
// a program to read: the frequency, the dBi that 0 dB stands for and which
// gain the levels are. The converter writes them; the figures read them.
//
//   FREQUENCY MHZ: 14.2
//   DBI AT 0 DB: 11.89
//   GAIN: POWER            (or DIRECTIVE)
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kalmur {

enum class GainKind { Power, Directive };

struct PatternLabels {
  std::optional<double> frequency_mhz;
  std::optional<double> dbi_at_0_db;
  std::optional<GainKind> gain;
};

// The label lines, in the order above, each only where its value is known.
std::vector<std::string> label_lines(const PatternLabels& labels);

// True for a line of the form of a label, known value or not.
bool is_label_line(std::string_view line);

// The labels among the lines of free text: the last line of each label
// counts, since a title or comment above may look like one.
PatternLabels labels_in(std::span<const std::string> free_text);

// The pattern's title: the first line of free text that is neither empty
// nor a label; empty when there is none.
std::string title_in(std::span<const std::string> free_text);

// "power gain", "directive gain".
std::string_view gain_name(GainKind gain);

}  // namespace kalmur
