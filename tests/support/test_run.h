// What the tests share: a headless run of either program and the error a
// call ends with.
#pragma once

#include <optional>
#include <string>

#include "driver/headless_run.h"

namespace kalmur::testing {

using TestRun = HeadlessRun;

// The error a call ends with, or nothing when it ends normally.
template <class Action>
std::optional<ErrorCode> error_of(Action&& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.code();
  }
  return std::nullopt;
}

}  // namespace kalmur::testing
