// The notices of a run.
#include "programs/run_notices.h"

#include "base/progress.h"

namespace kalmur {

namespace {

// Failures that come from the file named at the prompt: opening it, or
// reading it to its end.
bool about_the_file(ErrorCode code, Place place) {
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
                                         std::string_view file_name) {
  if (code == ErrorCode::Break) return {};
  const char* text = profile.messages.text_for(code);
  std::string message = text ? text : "Unprintable error";
  if (!file_name.empty() && about_the_file(code, place)) message += ": " + std::string(file_name);
  std::vector<std::string> notices{message};
  if (code == ErrorCode::IllegalFunctionCall && place.phase == static_cast<std::uint16_t>(Phase::Patches)) {
    notices.emplace_back(
        "the picture does not fit the screen: the levels should be relative, the largest about 0 dB");
  }
  return notices;
}

std::vector<std::string> reading_notices(const Reading& reading, std::string_view file_name) {
  const std::string file = file_name.empty() ? "the file" : std::string(file_name);
  std::vector<std::string> notices;
  if (reading.line_feeds_alone) {
    notices.push_back(file + ": lines end in a line feed alone, but a pattern file needs CR LF line ends: " +
                      "the lines run together");
  }
  if (!reading.header_found) {
    notices.push_back(file + ": no header line (one starting with ANGLE), so no sample was read");
  } else if (reading.samples_with_a_number == 0) {
    notices.push_back(file + ": " + std::to_string(reading.point_count) +
                      " samples read, but none has a number in its columns (1-10, 15-19, 28-38, 42-49, 56-63)");
  }
  return notices;
}

}  // namespace kalmur
