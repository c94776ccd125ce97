// The break request and the Ctrl-C handler that sets it.
#include "platform/break_request.h"

namespace kalmur {

volatile std::sig_atomic_t break_flag = 0;

namespace {
extern "C" void on_interrupt(int) { break_flag = 1; }
}  // namespace

void install_break_handler() {
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking read returns to look at the flag
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace kalmur
