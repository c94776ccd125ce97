// The one way a run fails: a Failure carries the error that ends the run.
// It is thrown where the platform meets the failure and caught once, by the
// program's entry point, which writes the report.
#pragma once

#include <exception>

namespace kalmur {

// Error numbers as the message tables know them. Break is not an error
// number: it stands for the break report.
enum class ErrorCode : int {
  Break = 0,
  IllegalFunctionCall = 5,
  Overflow = 6,
  OutOfMemory = 7,
  SubscriptOutOfRange = 9,
  DivisionByZero = 11,
  CaseElseExpected = 39,
  BadFileNameOrNumber = 52,
  FileNotFound = 53,
  DeviceIoError = 57,
  InputPastEndOfFile = 62,
  BadFileName = 64,
  PermissionDenied = 70,
  AdvancedFeatureUnavailable = 73,
  PathFileAccessError = 75,
  PathNotFound = 76,
  FeatureRemoved = 80,
};

class Failure : public std::exception {
 public:
  explicit Failure(ErrorCode code) : code_(code) {}
  ErrorCode code() const { return code_; }
  const char* what() const noexcept override { return "kalmur run failure"; }

 private:
  ErrorCode code_;
};

[[noreturn]] inline void fail(ErrorCode code) { throw Failure(code); }

}  // namespace kalmur
