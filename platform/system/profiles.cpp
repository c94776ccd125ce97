// The profiles of kalmur and kalmur1.
#include "platform/system/profile.h"

namespace kalmur {

namespace {

// Entries both message tables share, worded alike.
const char* shared_text(ErrorCode code) {
  // Covers only the codes both tables word alike. Break, CaseElseExpected,
  // AdvancedFeatureUnavailable and FeatureRemoved fall to the default and give nullptr, which a
  // MessageTable reads as no entry.
  switch (code) {
    case ErrorCode::IllegalFunctionCall: return "Illegal function call";
    case ErrorCode::Overflow: return "Overflow";
    case ErrorCode::OutOfMemory: return "Out of memory";
    case ErrorCode::SubscriptOutOfRange: return "Subscript out of range";
    case ErrorCode::DivisionByZero: return "Division by zero";
    case ErrorCode::BadFileNameOrNumber: return "Bad file name or number";
    case ErrorCode::FileNotFound: return "File not found";
    case ErrorCode::DeviceIoError: return "Device I/O error";
    case ErrorCode::InputPastEndOfFile: return "Input past end of file";
    case ErrorCode::BadFileName: return "Bad file name";
    case ErrorCode::PermissionDenied: return "Permission denied";
    case ErrorCode::PathFileAccessError: return "Path/File access error";
    case ErrorCode::PathNotFound: return "Path not found";
    default: return nullptr;
  }
}

const char* kalmur_text(ErrorCode code) {
  // Its own cases are matched first, and shared_text answers the rest. So here FeatureRemoved gets
  // nullptr, as Break does in both tables.
  switch (code) {
    case ErrorCode::CaseElseExpected: return "CASE ELSE expected";
    case ErrorCode::AdvancedFeatureUnavailable: return "Advanced feature unavailable";
    default: return shared_text(code);
  }
}

const char* kalmur1_text(ErrorCode code) {
  // Words AdvancedFeatureUnavailable its own way and adds FeatureRemoved. CaseElseExpected reaches
  // shared_text and so gets nullptr.
  switch (code) {
    case ErrorCode::AdvancedFeatureUnavailable: return "Feature unavailable";
    case ErrorCode::FeatureRemoved: return "Feature removed";
    default: return shared_text(code);
  }
}

}  // namespace

const Profile& kalmur_profile() {
  // A function-local static is built once, on the first call, and lives to the end of the process,
  // so the returned reference never dangles. The designated initializers must follow the members'
  // order.
  static const Profile profile{
      .module_name = "kalmur",
      .polls_break_between_steps = true,
      .reports_line_part = true,
      .flushes_keys_after_report = false,
      .messages = {kalmur_text},
      .default_screen_file = "kalmur.png",
  };
  return profile;
}

const Profile& kalmur1_profile() {
  // Differs from kalmur in every field: no break polling between steps, no line part in reports,
  // and keys dropped after the report.
  static const Profile profile{
      .module_name = "kalmur1",
      .polls_break_between_steps = false,
      .reports_line_part = false,
      .flushes_keys_after_report = true,
      .messages = {kalmur1_text},
      .default_screen_file = "kalmur1.png",
  };
  return profile;
}

}  // namespace kalmur
