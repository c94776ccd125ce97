// The one signal set-up: what the system refuses is told, a signal the
// shell ignores stays ignored, and the emergency clean-ups have no silent
// limit.
#include "platform/system/signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "platform/system/break_request.h"

namespace kalmur {
namespace {

extern "C" void do_nothing(int) {}

SignalHandler handler_of(int signal) {
  struct sigaction current {};
  sigaction(signal, nullptr, &current);
  return current.sa_handler;
}

TEST(Signals, ASignalTheSystemRefusesIsToldAsAFault) {
  for (int signal : {SIGKILL, SIGSTOP, 0, 4096}) {
    EXPECT_THROW(set_signal_handler(signal, do_nothing, Interrupted::Returns), std::system_error) << signal;
    EXPECT_THROW(ignore_signal(signal), std::system_error) << signal;
    EXPECT_FALSE(set_signal_handler_in_handler(signal, do_nothing, Interrupted::Returns)) << signal;
  }
}

TEST(Signals, AnIgnoredSignalStaysIgnored) {
  struct Case {
    SignalHandler before, after;
  };
  for (const Case& c : {Case{SIG_IGN, SIG_IGN}, Case{SIG_DFL, do_nothing}}) {
    std::signal(SIGUSR1, c.before);
    set_signal_handler_unless_ignored(SIGUSR1, do_nothing, Interrupted::Restarts);
    EXPECT_EQ(handler_of(SIGUSR1), c.after);
  }
  std::signal(SIGUSR1, SIG_DFL);
}

void cleanup_1() {}
void cleanup_2() {}
void cleanup_3() {}
void cleanup_4() {}
void cleanup_5() {}

// In a child process, so that the table of the tests' own process keeps
// its room: the same clean-up twice takes one place, and one more than
// there is room for is refused aloud.
TEST(EmergencyCleanupDeathTest, OneMoreThanThereIsRoomForIsRefused) {
  EXPECT_EXIT(
      {
        for (auto* cleanup : {cleanup_1, cleanup_2, cleanup_1, cleanup_3, cleanup_4}) add_emergency_cleanup(cleanup);
        try {
          add_emergency_cleanup(cleanup_5);
        } catch (const std::length_error&) {
          std::exit(0);
        }
        std::exit(1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kalmur
