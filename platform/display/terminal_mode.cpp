// The terminal's key mode and the signal handlers that give the terminal
// back its own settings. The handlers use only tcsetattr, sigaction,
// sigprocmask and raise, which are safe in a signal handler.
#include "platform/display/terminal_mode.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/system/break_request.h"

namespace kalmur {

namespace {

int mode_fd = -1;
termios own_settings{};
termios key_settings{};
volatile std::sig_atomic_t mode_on = 0;
volatile std::sig_atomic_t continued = 0;

void apply(const termios& settings) { tcsetattr(mode_fd, TCSANOW, &settings); }

void set_handler(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

// SIGTERM, SIGHUP, SIGQUIT: the handler is reset as it runs (SA_RESETHAND),
// so the raised signal ends the process as it would have without it.
void on_ending_signal(int signal) {
  if (mode_on) apply(own_settings);
  std::raise(signal);
}

// Ctrl-Z: the shell gets its terminal back while the run is held.
void on_stop(int) {
  int saved_errno = errno;
  if (mode_on) apply(own_settings);
  set_handler(SIGTSTP, SIG_DFL, 0);
  sigset_t stop_only;
  sigemptyset(&stop_only);
  sigaddset(&stop_only, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop_only, nullptr);
  std::raise(SIGTSTP);  // the process stops here until it is continued
  set_handler(SIGTSTP, on_stop, SA_RESTART);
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

// Only where nobody else handles the signal: a signal the user's shell set
// to be ignored (nohup) stays ignored, and the program's own ending-signal
// handler, when installed, ends the run through its report and restores the
// terminal on the way (or through the emergency clean-up below).
void take_ending_signal(int signal) {
  struct sigaction current {};
  sigaction(signal, nullptr, &current);
  if (current.sa_handler == SIG_DFL) set_handler(signal, on_ending_signal, SA_RESETHAND);
}

void restore_in_handler() {
  if (mode_on) apply(own_settings);
}

void install_handlers_once() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  take_ending_signal(SIGTERM);
  take_ending_signal(SIGHUP);
  take_ending_signal(SIGQUIT);
  set_handler(SIGTSTP, on_stop, SA_RESTART);
  set_handler(SIGCONT, on_continue, SA_RESTART);
  add_emergency_cleanup(restore_in_handler);
  std::atexit(restore_at_exit);
}

}  // namespace

void enter_key_mode(int fd) {
  if (mode_on || !isatty(fd) || tcgetattr(fd, &own_settings) != 0) return;
  key_settings = own_settings;
  key_settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  key_settings.c_lflag |= ISIG;
  key_settings.c_cc[VMIN] = 1;
  key_settings.c_cc[VTIME] = 0;
  install_handlers_once();
  mode_fd = fd;
  mode_on = 1;
  apply(key_settings);
}

void watch_terminal_signals() { install_handlers_once(); }

void leave_key_mode() {
  if (!mode_on) return;
  apply(own_settings);
  mode_on = 0;
}

bool key_mode_on() { return mode_on != 0; }

int times_continued() { return continued; }

}  // namespace kalmur
