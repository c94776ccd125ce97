// The terminal's key mode and the signal handlers that give the terminal
// back its own settings. The handlers use only tcsetattr, sigaction,
// sigprocmask and raise, which are safe in a signal handler. The ending
// signals are the break request's (break_request.h): the run ends through
// its report, which gives the terminal back, or a second one ends the
// process after the emergency clean-up below.
#include "platform/display/terminal_mode.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/system/break_request.h"
#include "platform/system/signals.h"

namespace kalmur {

namespace {

int mode_fd = -1;
termios own_settings{};
termios key_settings{};
volatile std::sig_atomic_t mode_on = 0;
volatile std::sig_atomic_t continued = 0;
bool handlers_installed = false;  // signals are the process's, as the terminal is

// A signal that comes while the settings are written interrupts the write;
// it is made again. Safe in a signal handler; false when the terminal
// refused the settings.
bool apply(const termios& settings) {
  while (tcsetattr(mode_fd, TCSANOW, &settings) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Ctrl-Z: the shell gets its terminal back while the run is held.
void on_stop(int) {
  int saved_errno = errno;
  if (mode_on) apply(own_settings);
  set_signal_handler_in_handler(SIGTSTP, SIG_DFL, Interrupted::Returns);
  sigset_t stop_only;
  sigemptyset(&stop_only);
  sigaddset(&stop_only, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop_only, nullptr);
  std::raise(SIGTSTP);  // the process stops here until it is continued
  set_signal_handler_in_handler(SIGTSTP, on_stop, Interrupted::Restarts);
  if (mode_on) apply(key_settings);
  continued = continued + 1;
  errno = saved_errno;
}

// Continued after a stop that did not pass through on_stop (SIGSTOP).
void on_continue(int) {
  int saved_errno = errno;
  if (mode_on) apply(key_settings);
  continued = continued + 1;
  errno = saved_errno;
}

void restore_at_exit() { leave_key_mode(); }

void restore_in_handler() {
  if (mode_on) apply(own_settings);
}

void install_handlers_once() {
  if (handlers_installed) return;
  handlers_installed = true;
  watch_ending_signals();
  set_signal_handler(SIGTSTP, on_stop, Interrupted::Restarts);
  set_signal_handler(SIGCONT, on_continue, Interrupted::Restarts);
  add_emergency_cleanup(restore_in_handler);
  std::atexit(restore_at_exit);
}

}  // namespace

bool enter_key_mode(int fd) {
  if (mode_on) return true;
  if (!isatty(fd) || tcgetattr(fd, &own_settings) != 0) return false;
  key_settings = own_settings;
  key_settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  key_settings.c_lflag |= ISIG;
  key_settings.c_cc[VMIN] = 1;
  key_settings.c_cc[VTIME] = 0;
  install_handlers_once();
  mode_fd = fd;
  mode_on = 1;
  if (apply(key_settings)) return true;
  // Part of the settings may have been taken: the terminal's own again.
  apply(own_settings);
  mode_on = 0;
  return false;
}

void watch_terminal_signals() { install_handlers_once(); }

bool leave_key_mode() {
  if (!mode_on) return true;
  mode_on = 0;
  return apply(own_settings);
}

bool key_mode_on() { return mode_on != 0; }

int times_continued() { return continued; }

}  // namespace kalmur
