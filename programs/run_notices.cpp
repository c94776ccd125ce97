// The notices of a run.
#include "programs/run_notices.h"

#include <cstdio>
#include <optional>

#include "base/point_table.h"
#include "base/progress.h"
#include "base/settings.h"

namespace kalmur {

namespace {

// Failures that come from the file named at the prompt: opening it, or
// reading it to its end.
bool about_the_file(ErrorCode code, Place place) {
  // The listed codes count as the file's only in the Reading phase. The same code in any other
  // phase gets no file name.
  switch (code) {
    case ErrorCode::FileNotFound:
    case ErrorCode::PathNotFound:
    case ErrorCode::BadFileName:
    case ErrorCode::BadFileNameOrNumber:
    case ErrorCode::PermissionDenied:
    case ErrorCode::PathFileAccessError:
    case ErrorCode::InputPastEndOfFile: return place.phase == static_cast<std::uint16_t>(Phase::Reading);
    default: return false;
  }
}

}  // namespace

std::vector<std::string> failure_notices(const Profile& profile, ErrorCode code, Place place,
                                         std::string_view file_name, std::string_view view_given) {
  // A break gets no notice at all.
  if (code == ErrorCode::Break) return {};
  const char* text = profile.messages.text_for(code);
  std::string message = text ? text : "Unprintable error";
  // For example, FileNotFound while reading "a.pat" gives the message followed by ": a.pat". The
  // name is left off when the prompt had no reply.
  if (!file_name.empty() && about_the_file(code, place)) message += ": " + std::string(file_name);
  std::vector<std::string> notices{message};
  const bool on_the_screen = place.phase == static_cast<std::uint16_t>(Phase::Patches) ||
                             place.phase == static_cast<std::uint16_t>(Phase::Rings);
  const std::string seen_from = view_given.empty() ? "" : " seen from --view " + std::string(view_given);
  // IllegalFunctionCall while drawing patches is told as a picture that does not fit. The "another
  // view" clause is added only when --view was given. Any other failure while drawing patches or
  // rings gets the shorter notice, and only with --view.
  if (code == ErrorCode::IllegalFunctionCall && place.phase == static_cast<std::uint16_t>(Phase::Patches)) {
    notices.push_back("the picture" + seen_from +
                      " does not fit the screen: the levels should be relative, the largest about 0 dB" +
                      (view_given.empty() ? "" : ", or another view may fit"));
  } else if (on_the_screen && !view_given.empty()) {
    notices.push_back("the picture" + seen_from + " could not be drawn: another view may fit");
  }
  return notices;
}

namespace {

std::string named(std::string_view file_name) { return file_name.empty() ? "the file" : std::string(file_name); }

// "line 9", "lines 9, 10 and 12", "lines 9, 10, 12 and 5 more".
std::string lines_listed(const std::vector<int>& lines, int count) {
  std::string text = lines.size() == 1 ? "line " : "lines ";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += (i + 1 == lines.size() && count == static_cast<int>(lines.size())) ? " and " : ", ";
    text += std::to_string(lines[i]);
  }
  if (count > static_cast<int>(lines.size())) text += " and " + std::to_string(count - static_cast<int>(lines.size())) + " more";
  return text;
}

std::string with_sign(double level_db, int decimals = 2) {
  char text[32];
  // The sign is always written. For example, 3.5 with one decimal gives "+3.5", and -0.25 gives
  // "-0.25".
  std::snprintf(text, sizeof text, "%+.*f", decimals, level_db);
  return text;
}

// Where the engine's own files are named instead of a pattern file, the
// command that turns them into one: the converter takes a deck or a
// listing alike.
std::optional<std::string> engine_file_notice(const FileLook& look, const std::string& file) {
  // The converter never writes over its input.
  std::string pattern = with_extension(file, ".pat");
  // When with_extension gives back the same name, another ".pat" is added, so the command's output
  // never names its input.
  if (pattern == file) pattern += ".pat";
  const std::string command = "kalmur-convert " + file + " -o " + pattern;
  // The listing is checked first, so a look that finds both a listing and a deck gets the
  // listing's notice.
  if (look.nec_listing) {
    return file + " is a NEC output listing, not a pattern file: convert it first with " + command + ", then draw " +
           pattern;
  }
  if (look.nec_deck) {
    return file + " is a NEC input deck, not a pattern file: convert it first with " + command +
           " (which runs it through nec2c), then draw " + pattern;
  }
  return std::nullopt;
}

// A constant, not a string: nothing is allocated before the program runs.
constexpr const char* line_feeds_alone_notice =
    ": lines end in a line feed alone, but a pattern file needs CR LF line ends: the lines run together";

}  // namespace

bool nothing_drawn(const Reading& reading) {
  // The row width comes from default Settings, not from a run's own. With rows of 37, a reading of
  // 38 points counts as nothing drawn.
  const int samples_per_row = Settings{}.samples_per_row;
  // A patch joins two neighbours in a row and the two beside them in the
  // row before: point 39 closes the first.
  return !reading.header_found || reading.samples_with_a_number == 0 ||
         reading.point_count < samples_per_row + 2;
}

bool nothing_in_cut(int cut_samples) { return cut_samples < 2; }

std::vector<std::string> reading_notices(const Reading& reading, std::string_view file_name,
                                         const FileLook& look, Drawing drawing) {
  const std::string file = named(file_name);
  std::vector<std::string> notices;
  // The engine's files are told apart below: their line ends are no news.
  const bool engine_file = look.nec_listing || look.nec_deck;
  // UTF-16 text is left to file_notices, and engine files get their own notice below.
  if (reading.line_feeds_alone && !look.utf16 && !engine_file) notices.push_back(file + line_feeds_alone_notice);
  // The chain tells only the first that holds: no header, then no sample with a number, then too
  // few rows for a surface. A polar plot has its own check in nothing_in_cut.
  if (!reading.header_found) {
    notices.push_back(file + ": no header line (one starting with ANGLE), so no sample was read");
    if (std::optional<std::string> engine = engine_file_notice(look, file)) notices.push_back(*engine);
  } else if (reading.samples_with_a_number == 0) {
    notices.push_back(file + ": " + std::to_string(reading.point_count) +
                      " samples read, but none has a number in its columns (1-10, 15-19, 28-38, 42-49, 56-63)");
  } else if (drawing == Drawing::Surface && nothing_drawn(reading)) {
    notices.push_back(file + ": " + std::to_string(reading.point_count) +
                      " samples, fewer than two rows of 37 (azimuths 0 to 360 by 10 at each vertical angle), "
                      "so no patch is drawn");
    // The polar-plot hint is given only when more than one sample was read.
    if (reading.point_count > 1) {
      notices.push_back(file + ": one row makes no surface: draw the cut as a polar plot with --polar az (an "
                               "azimuth cut) or --polar el (a vertical cut)");
    }
  }
  return notices;
}

std::vector<std::string> file_notices(const FileLook& look, std::string_view file_name, LineEnds line_ends) {
  const std::string file = named(file_name);
  std::vector<std::string> notices;
  // UTF-16 text gets this one notice, and none of the other findings are told for it.
  if (look.utf16) {
    notices.push_back(file + " is UTF-16 text: save it as plain ASCII or UTF-8 text with CR LF line ends");
    return notices;
  }
  const bool engine_file = look.nec_listing || look.nec_deck;
  // With LineEnds::Told the reading has already had its say about line ends, so the notice is not
  // given twice.
  if (look.line_feeds_alone && line_ends == LineEnds::Untold && !engine_file) {
    notices.push_back(file + line_feeds_alone_notice);
  }
  // A line number of zero means nothing of the kind was found. The same holds for
  // decimal_comma_line and level_too_large_line.
  if (look.whitespace_columns_line != 0) {
    notices.push_back(file + " line " + std::to_string(look.whitespace_columns_line) +
                      ": the fields are set apart by blanks or tabs, but each field has its own columns: "
                      "vertical angle 1-10, azimuth 15-19, levels 28-38, 42-49 and 56-63 (the total, which is "
                      "drawn)");
  }
  if (look.decimal_comma_line != 0) {
    notices.push_back(file + " line " + std::to_string(look.decimal_comma_line) +
                      ": a number with a decimal comma; a comma ends a field, so the line gives more samples "
                      "than it holds: write a decimal point");
  }
  // The list of lines may be shorter than the count, and lines_listed tells how many more there
  // are.
  if (!look.level_not_a_number_lines.empty()) {
    notices.push_back(file + ": the level field (columns 56-63) holds no number on " +
                      lines_listed(look.level_not_a_number_lines, look.level_not_a_number_count) +
                      "; those samples are drawn at 0 dB: write a number (-99.99 where there is no field)");
  }
  return notices;
}

std::vector<std::string> failure_hints(ErrorCode code, const FileLook& look, std::string_view file_name,
                                       double largest_fitting_level_db) {
  const std::string file = named(file_name);
  // Each case gives a hint only when the look bears it out. Every other failure, and any case
  // whose check fails, gives an empty list.
  switch (code) {
    case ErrorCode::InputPastEndOfFile:
      if (look.empty) {
        return {file + " is empty: a pattern file holds a header line starting with ANGLE and a sample on each "
                       "line after it"};
      }
      break;
    case ErrorCode::PathFileAccessError:
      if (look.folder) return {file + " is a folder: name a pattern file in it"};
      break;
    case ErrorCode::Overflow:
      if (look.level_too_large_line != 0) {
        return {file + " line " + std::to_string(look.level_too_large_line) + ": the level " +
                with_sign(look.level_too_large_db) + " dB is above the largest the program can store (about " +
                with_sign(largest_storable_level_db()) +
                " dB), while the screen holds patterns up to about " + with_sign(largest_fitting_level_db, 1) +
                " dB: use levels relative to the peak, the largest 0 dB"};
      }
      break;
    case ErrorCode::SubscriptOutOfRange:
      // The table's capacity less one is the most samples it holds, so a file with more sample
      // lines than that explains the subscript failure.
      if (look.sample_lines > point_capacity - 1) {
        return {file + " holds " + std::to_string(look.sample_lines) + " samples, but the table holds at most " +
                std::to_string(point_capacity - 1) + " (405 rows of 37): leave out rows or take a coarser step"};
      }
      break;
    default: break;
  }
  return {};
}

}  // namespace kalmur
