// Reading and writing the antenna file. The reader is strict about the
// cuts, since a point lost or out of place turns the whole pattern, and
// lenient about the header, whose keys vary from vendor to vendor.
#include "convert/msi/msi_file.h"

#include <cmath>
#include <cstdio>

#include "convert/conversion_error.h"
#include "convert/text_lines.h"

namespace kalmur::convert {

namespace {

// Far below anything an antenna is measured to; past it a value is no
// attenuation but a fault, and sums of such would overflow.
constexpr double largest_attenuation_db = 1000;

// Blank lines are dropped before the cuts are read, so each kept line carries its own place in the
// file for error messages.
struct NumberedLine {
  std::string_view text;
  int number;
};

// A word that finite_number refuses throws, naming `what` and the line.
double number_in(std::string_view word, int line_number, std::string_view what) {
  const std::optional<double> value = finite_number(word);
  if (!value) {
    throw ConversionError(std::string(what) + " is not a number: \"" + std::string(word) + "\"", line_number);
  }
  return *value;
}

// "15.35 dBd", "17.5 dBi", "15.35": a gain without a unit is in dBd.
double gain_in_dbi(std::string_view value, int line_number) {
  // Only the first two words count: "15.35 dBd" gives 15.35 + 2.15 = 17.5 dBi, and "17.5 dbi"
  // stays 17.5, since the unit is compared upper-cased.
  const std::vector<std::string_view> words = words_of(value);
  if (words.empty()) throw ConversionError("GAIN without its value", line_number);
  const double gain = number_in(words[0], line_number, "GAIN");
  const std::string unit = words.size() > 1 ? upper(words[1]) : "DBD";
  if (unit == "DBI") return gain;
  if (unit == "DBD") return gain + dbd_in_dbi;
  throw ConversionError("GAIN in \"" + std::string(words[1]) + "\": the gain is in dBd or dBi", line_number);
}

double first_number(std::string_view value, int line_number, std::string_view key) {
  // Only the first word is read, so "65 deg" gives 65 and the rest is ignored.
  const std::string_view word = first_word(value);
  if (word.empty()) throw ConversionError(std::string(key) + " without its value", line_number);
  return number_in(word, line_number, key);
}

void read_header_key(MsiFile& file, std::string_view line, int line_number) {
  // Keys match in any case, while the value keeps its own spelling; a key given twice overwrites
  // the first, except COMMENT, which adds a line.
  const std::string key = upper(first_word(line));
  const std::string_view value = after_first_word(line);
  if (key == "NAME") {
    file.name = value;
  } else if (key == "MAKE") {
    file.make = value;
  } else if (key == "FREQUENCY") {
    file.frequency_mhz = first_number(value, line_number, "FREQUENCY");
  } else if (key == "GAIN") {
    file.gain_dbi = gain_in_dbi(value, line_number);
  } else if (key == "TILT") {
    file.tilt = value;
  } else if (key == "H_WIDTH") {
    file.h_width_deg = first_number(value, line_number, "H_WIDTH");
  } else if (key == "V_WIDTH") {
    file.v_width_deg = first_number(value, line_number, "V_WIDTH");
  } else if (key == "FRONT_TO_BACK") {
    file.front_to_back_db = first_number(value, line_number, "FRONT_TO_BACK");
  } else if (key == "COMMENT") {
    file.comments.emplace_back(value);
  } else {
    // Unknown keys keep the key as written, not upper-cased, so msi_text can write them back the
    // same way.
    file.other_keys.emplace_back(std::string(first_word(line)), std::string(value));
  }
}

// The 360 points after a cut's key line, each "angle attenuation", every
// whole angle 0 to 359 once, in any order.
std::size_t read_cut(Cut& cut, std::string_view name, const std::vector<NumberedLine>& lines, std::size_t at) {
  const NumberedLine& key_line = lines[at];
  // The count is the second word of the key line, e.g. the 360 of "HORIZONTAL 360".
  const std::string_view count_word = first_word(after_first_word(key_line.text));
  const std::optional<double> count = finite_number(count_word);
  // Compared as a number, so "360.0" passes, but "180" or a missing count throws.
  if (!count || *count != cut_points) {
    throw ConversionError("the " + std::string(name) + " cut has " +
                              (count_word.empty() ? std::string("no count of points") : std::string(count_word) + " points") +
                              "; a cut holds 360, one a degree",
                          key_line.number);
  }
  // With every angle a whole degree from 0 to 359 and none given twice, the 360 points fill each
  // slot of the cut exactly once.
  std::array<bool, cut_points> given{};
  for (int point = 0; point < cut_points; ++point) {
    ++at;
    // A line that starts with no number is the next key: the cut is short.
    if (at == lines.size() || !finite_number(first_word(lines[at].text))) {
      throw ConversionError("the " + std::string(name) + " cut ends after " + std::to_string(point) +
                                " of its 360 points",
                            at == lines.size() ? lines.back().number : lines[at].number);
    }
    const std::vector<std::string_view> words = words_of(lines[at].text);
    const int line_number = lines[at].number;
    if (words.size() != 2) {
      throw ConversionError("a point of the " + std::string(name) + " cut is not two numbers, angle and attenuation",
                            line_number);
    }
    const double angle = *finite_number(words[0]);
    // 12.5, -1 and 360 are all refused; only 0 to 359 can index the cut.
    if (angle != std::floor(angle) || angle < 0 || angle >= cut_points) {
      throw ConversionError("the angle \"" + std::string(words[0]) + "\" of the " + std::string(name) +
                                " cut is not a whole degree from 0 to 359",
                            line_number);
    }
    const int index = static_cast<int>(angle);
    if (given[index]) {
      throw ConversionError("the angle " + std::to_string(index) + " is twice in the " + std::string(name) + " cut",
                            line_number);
    }
    // Attenuations must lie from 0 to 1000 dB inclusive.
    const double attenuation = number_in(words[1], line_number, "the attenuation");
    if (attenuation < 0) {
      throw ConversionError("a negative attenuation " + std::string(words[1]) + " in the " + std::string(name) +
                                " cut: the cuts hold dB below the peak",
                            line_number);
    }
    if (attenuation > largest_attenuation_db) {
      throw ConversionError("an attenuation of " + std::string(words[1]) + " dB in the " + std::string(name) +
                                " cut: past " + std::to_string(static_cast<int>(largest_attenuation_db)) +
                                " dB there is no field to tell",
                            line_number);
    }
    given[index] = true;
    cut[index] = attenuation;
  }
  // The index of the last point line: the caller's loop then steps past it to the next key.
  return at;
}

std::string header_text(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    // Control characters and DEL become spaces, so a value holding a CR or LF cannot begin a new
    // line in the written file.
    if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) c = ' ';
  }
  return std::string(trimmed(line));
}

void append_line(std::string& text, std::string_view key, std::string_view value) {
  text.append(key);
  const std::string clean = header_text(value);
  // An empty value leaves the key alone on its line, e.g. "NAME" with no name after it.
  if (!clean.empty()) text.append(" ").append(clean);
  text += "\r\n";
}

std::string number_text(double value) {
  char text[32];
  // Two decimals: 3 becomes "3.00" and 0.004 becomes "0.00".
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

void append_cut(std::string& text, std::string_view name, const Cut& cut) {
  // Every cut is written with the count 360 and all angles 0 to 359 in order, which read_cut
  // accepts back.
  text.append(name).append(" 360\r\n");
  for (int angle = 0; angle < cut_points; ++angle) {
    text.append(std::to_string(angle)).append(" ").append(number_text(cut[angle])).append("\r\n");
  }
}

}  // namespace

bool is_cut_line(std::string_view line) {
  const std::string key = upper(first_word(line));
  // Both the key and a numeric count are needed, though here the count need not be 360;
  // "HORIZONTAL" alone is not a cut line.
  return (key == "HORIZONTAL" || key == "VERTICAL") && finite_number(first_word(after_first_word(line)));
}

MsiFile parse_msi(std::string_view text) {
  // Checked before splitting, so an oversized text is refused without its lines being read.
  if (text.size() > largest_msi_bytes) {
    throw ConversionError("more than " + std::to_string(largest_msi_bytes) + " bytes: no MSI antenna file is so large");
  }
  std::vector<NumberedLine> lines;
  int number = 0;
  for (std::string_view line : lines_of(text)) {
    // Counted before the blank test, so the numbers match the file's own lines.
    ++number;
    if (!trimmed(line).empty()) lines.push_back({line, number});
  }
  MsiFile file;
  bool horizontal = false, vertical = false;
  for (std::size_t at = 0; at < lines.size(); ++at) {
    const std::string key = upper(first_word(lines[at].text));
    if (key == "HORIZONTAL" || key == "VERTICAL") {
      bool& seen = key == "HORIZONTAL" ? horizontal : vertical;
      // A second cut of either kind throws rather than overwriting the first.
      if (seen) throw ConversionError("a second " + key + " cut", lines[at].number);
      seen = true;
      // read_cut returns the last point's index, so the loop's ++at lands on the line after the
      // cut.
      at = read_cut(key == "HORIZONTAL" ? file.horizontal : file.vertical, key, lines, at);
    } else if (finite_number(first_word(lines[at].text))) {
      throw ConversionError("a point outside the cuts: no HORIZONTAL or VERTICAL line before it", lines[at].number);
    } else {
      read_header_key(file, lines[at].text, lines[at].number);
    }
  }
  // When both cuts are missing the message names HORIZONTAL; the line number given is the file's
  // last line.
  if (!horizontal || !vertical) {
    throw ConversionError(std::string("no ") + (horizontal ? "VERTICAL" : "HORIZONTAL") +
                              " cut: an MSI antenna file holds both",
                          number);
  }
  return file;
}

std::string msi_text(const MsiFile& file) {
  std::string text;
  // NAME is always written, even when empty; MAKE, TILT and a zero frequency are left out.
  append_line(text, "NAME", file.name);
  if (!file.make.empty()) append_line(text, "MAKE", file.make);
  if (file.frequency_mhz > 0) append_line(text, "FREQUENCY", shortest_text(file.frequency_mhz));
  if (file.h_width_deg) append_line(text, "H_WIDTH", number_text(*file.h_width_deg));
  if (file.v_width_deg) append_line(text, "V_WIDTH", number_text(*file.v_width_deg));
  if (file.front_to_back_db) append_line(text, "FRONT_TO_BACK", number_text(*file.front_to_back_db));
  // The gain is always written in dBi, so parse_msi reads back the same value without adding 2.15.
  append_line(text, "GAIN", number_text(file.gain_dbi) + " dBi");
  if (!file.tilt.empty()) append_line(text, "TILT", file.tilt);
  for (const std::string& comment : file.comments) append_line(text, "COMMENT", comment);
  // Vendor keys pass through header_text too, as their values do inside append_line.
  for (const auto& [key, value] : file.other_keys) append_line(text, header_text(key), value);
  append_cut(text, "HORIZONTAL", file.horizontal);
  append_cut(text, "VERTICAL", file.vertical);
  return text;
}

}  // namespace kalmur::convert
