// The headless display on standard input and output.
//
// Standard input is read a byte at a time with read(), never through a
// buffer, so that a reply and the keys after it come in the order typed,
// from a terminal and from a pipe or file alike.
#include "platform/display/terminal_display.h"

#include <poll.h>
#include <sys/stat.h>
#include <termios.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "platform/system/break_request.h"
#include "platform/display/terminal_mode.h"
#include "platform/system/signals.h"

namespace kalmur {

namespace {

// The platform's line editor holds this many characters; more are dropped.
constexpr std::size_t longest_reply = 255;
// A flush of a pipe or file reads at most this much: a file of endless
// bytes must not hold the run.
constexpr int flush_chunks = 16;

void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // nobody reads the text any more; the run goes on
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

bool same_file(int one, int other) {
  struct stat first {}, second {};
  return fstat(one, &first) == 0 && fstat(other, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

bool readable_now(int fd) {
  pollfd request{fd, POLLIN, 0};
  return ::poll(&request, 1, 0) > 0;
}

// How long the rest of an escape sequence may take to follow its Escape:
// a terminal sends a key's sequence in one write, a user cannot type Escape
// and the next key this fast.
constexpr int escape_sequence_ms = 50;

bool readable_within(int fd, int milliseconds) {
  pollfd request{fd, POLLIN, 0};
  return ::poll(&request, 1, milliseconds) > 0;
}

enum class Wait { Readable, Break, Continued };

constexpr int watched_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT};

// Waits until `fd` can be read, the break request is set (Ctrl-C or an
// ending signal) or the process has been continued after a stop since
// `continued_seen` (which is then brought up to date). The signals that
// set them are held back between the look at the flags and the wait, so
// that none can slip in between and leave the wait blocked.
Wait wait_readable(int fd, int& continued_seen) {
  sigset_t held, before;
  sigemptyset(&held);
  for (int signal : watched_signals) sigaddset(&held, signal);
  pthread_sigmask(SIG_BLOCK, &held, &before);
  sigset_t during = before;
  for (int signal : watched_signals) sigdelset(&during, signal);
  Wait result = Wait::Readable;
  for (int ready = 0; ready == 0;) {
    if (break_requested()) {
      result = Wait::Break;
      break;
    }
    if (times_continued() != continued_seen) {
      continued_seen = times_continued();
      result = Wait::Continued;
      break;
    }
    pollfd request{fd, POLLIN, 0};
    ready = ::ppoll(&request, 1, nullptr, &during);
    if (ready < 0 && errno == EINTR) ready = 0;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return result;
}

}  // namespace

TerminalDisplay::TerminalDisplay(int input_fd, int output_fd, int notice_fd)
    : input_fd_(input_fd),
      notice_fd_(notice_fd),
      input_is_terminal_(isatty(input_fd) != 0),
      terminal_echoes_reply_(input_is_terminal_ && isatty(output_fd) != 0),
      notices_share_output_(same_file(output_fd, notice_fd)),
      mirror_([output_fd](std::string_view text) { write_all(output_fd, text); },
              isatty(output_fd) ? MirrorOutput::Terminal : MirrorOutput::Stream) {
  // A reader of the text that goes away (`kalmur | head`) must not end the run.
  ignore_signal(SIGPIPE);
  if (input_is_terminal_) watch_terminal_signals();
  continued_seen_ = times_continued();
}

TerminalDisplay::~TerminalDisplay() { give_terminal_back(); }

void TerminalDisplay::text_row_changed(int row, std::string_view text) {
  if (!hiding_echo_) mirror_.row_changed(row, text);
}

TerminalDisplay::Read TerminalDisplay::read_byte(std::uint8_t& byte) {
  for (;;) {
    ssize_t count = ::read(input_fd_, &byte, 1);
    if (count == 1) return Read::Byte;
    if (count < 0 && errno == EINTR && !break_requested()) continue;
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return Read::Nothing;
    exhausted_ = true;  // the end, or an input that cannot be read
    return Read::End;
  }
}

bool TerminalDisplay::input_waiting() { return exhausted_ || readable_now(input_fd_); }

std::optional<std::uint8_t> TerminalDisplay::poll_key() {
  if (exhausted_) return key_enter;
  enter_key_mode_once();
  if (!readable_now(input_fd_)) return std::nullopt;
  std::uint8_t byte = 0;
  switch (read_byte(byte)) {
    case Read::Byte: return whole_key(byte);
    case Read::End: return key_enter;
    case Read::Nothing: break;
  }
  return std::nullopt;
}

std::uint8_t TerminalDisplay::wait_key(const Screen&) {
  mirror_.flush();
  if (exhausted_) return key_enter;
  enter_key_mode_once();
  if (input_is_terminal_ && !key_wait_notice_.empty() && !readable_now(input_fd_)) {
    show_notice(key_wait_notice_);
    key_wait_notice_.clear();
  }
  for (;;) {
    Wait waited = wait_readable(input_fd_, continued_seen_);
    if (waited == Wait::Break) return key_break;
    if (waited == Wait::Continued) {
      mirror_.show_again();
      continue;
    }
    std::uint8_t byte = 0;
    Read got = read_byte(byte);
    if (got == Read::Byte) return whole_key(byte);
    if (got == Read::End) return key_enter;
  }
}

// An arrow or function key comes as Escape and a few more bytes (Escape [
// parameters and a final letter or ~, Escape O and a letter, or Escape and
// the key held with Alt). The key is taken whole, as one Escape, so that
// no part of it is left for the next wait or the shell.
std::uint8_t TerminalDisplay::whole_key(std::uint8_t first) {
  if (first != key_escape || !readable_within(input_fd_, escape_sequence_ms)) return first;
  std::uint8_t byte = 0;
  if (read_byte(byte) != Read::Byte) return first;
  if (byte == 'O') {
    if (readable_within(input_fd_, escape_sequence_ms)) read_byte(byte);
  } else if (byte == '[') {
    // Parameters and intermediates (0x20 to 0x3F) up to the final byte.
    while (readable_within(input_fd_, escape_sequence_ms) && read_byte(byte) == Read::Byte) {
      if (byte >= 0x40 && byte <= 0x7E) break;
    }
  }
  return first;
}

void TerminalDisplay::flush_keys() {
  if (exhausted_) return;
  if (input_is_terminal_) {
    tcflush(input_fd_, TCIFLUSH);
    return;
  }
  // From a pipe or file, what has come already counts as typed.
  char discarded[4096];
  for (int chunk = 0; chunk < flush_chunks && readable_now(input_fd_); ++chunk) {
    ssize_t count = ::read(input_fd_, discarded, sizeof discarded);
    if (count == 0) exhausted_ = true;
    if (count <= 0) return;
  }
}

std::optional<std::string> TerminalDisplay::read_line(const Screen&,
                                                      const std::function<void(std::string_view)>& echo) {
  mirror_.flush();
  if (exhausted_) return std::nullopt;
  // A reply (the first, or the one after "Redo from start") is typed with
  // the terminal's own line editing and echo.
  leave_key_mode();
  std::optional<std::string> reply = read_reply();
  if (!reply) return std::nullopt;
  hiding_echo_ = terminal_echoes_reply_;
  echo(*reply);
  hiding_echo_ = false;
  if (terminal_echoes_reply_) mirror_.line_ended_elsewhere();
  enter_key_mode_once();
  return reply;
}

// Up to the line feed (a carriage return before it is dropped); the last
// line of the input may lack it. Nothing at the end of the input or when
// the break request ends the read. After Ctrl-Z and fg the terminal threw
// away what had been typed: the prompt is shown again for a new reply.
std::optional<std::string> TerminalDisplay::read_reply() {
  std::string line;
  std::uint8_t byte = 0;
  for (;;) {
    // A break (or ending signal) that came before the read, while the
    // screen was being saved, must not leave the read blocked.
    Wait waited = wait_readable(input_fd_, continued_seen_);
    if (waited == Wait::Break) return std::nullopt;
    if (waited == Wait::Continued) {
      mirror_.show_again();
      continue;
    }
    Read got = read_byte(byte);
    if (got == Read::Nothing) return std::nullopt;
    if (got == Read::End) return line.empty() ? std::nullopt : std::optional(line);
    if (byte == '\n') break;
    if (line.size() < longest_reply) line += static_cast<char>(byte);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void TerminalDisplay::enter_key_mode_once() {
  if (!input_is_terminal_ || key_mode_refused_ || enter_key_mode(input_fd_)) return;
  key_mode_refused_ = true;
  show_notice(notice_name_ + "the terminal refused single keys (" + std::strerror(errno) +
              "): end each key with Enter");
}

void TerminalDisplay::give_terminal_back() {
  if (leave_key_mode()) return;
  show_notice(notice_name_ + "the terminal refused its own settings back (" + std::strerror(errno) +
              "): `stty sane` gives them back");
}

void TerminalDisplay::run_ended(const Screen&) {
  mirror_.finish();
  give_terminal_back();
}

void TerminalDisplay::show_notice(std::string_view line) {
  mirror_.write_aside(line, [this](std::string_view text) { write_all(notice_fd_, text); },
                      notices_share_output_ ? TerminalMirror::Aside::SameStream : TerminalMirror::Aside::OwnStream);
}

}  // namespace kalmur
