// The headless display on real file descriptors: pipes for piped input and
// output, a pseudo-terminal for the key mode and its restoring.
#include "platform/display/terminal_display.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "platform/system/break_request.h"
#include "platform/console/console.h"
#include "platform/display/terminal_mode.h"

namespace kalmur::testing {
namespace {

struct Pipe {
  Pipe() { EXPECT_EQ(pipe(ends), 0); }
  ~Pipe() {
    close_reading();
    close_writing();
  }
  void write(std::string_view text) { ASSERT_EQ(::write(ends[1], text.data(), text.size()), ssize_t(text.size())); }
  // Everything written so far (the writing end must be closed).
  std::string read_all() {
    std::string text;
    char buffer[4096];
    for (ssize_t count; (count = ::read(ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, count);
    return text;
  }
  void close_reading() { close_end(0); }
  void close_writing() { close_end(1); }
  void close_end(int which) {
    if (ends[which] >= 0) ::close(ends[which]);
    ends[which] = -1;
  }
  int reading() const { return ends[0]; }
  int writing() const { return ends[1]; }
  int ends[2] = {-1, -1};
};

const auto no_echo = [](std::string_view) {};

TEST(TerminalDisplayPipe, ReplyThenKeysInOrderThenEnterForever) {
  Pipe input, output, notices;
  input.write("name\r\nxy");
  input.close_writing();
  TerminalDisplay display(input.reading(), output.writing(), notices.writing());
  Screen screen;
  std::string echoed;
  EXPECT_EQ(display.read_line(screen, [&](std::string_view text) { echoed = text; }), "name");
  EXPECT_EQ(echoed, "name");
  EXPECT_EQ(display.poll_key(), 'x');
  EXPECT_EQ(display.wait_key(screen), 'y');
  EXPECT_EQ(display.poll_key(), key_enter);
  EXPECT_EQ(display.wait_key(screen), key_enter);
  EXPECT_TRUE(display.input_waiting());
  EXPECT_EQ(display.read_line(screen, no_echo), std::nullopt);
}

TEST(TerminalDisplayPipe, LastLineWithoutLineFeedIsStillAReply) {
  Pipe input, output, notices;
  input.write("last");
  input.close_writing();
  TerminalDisplay display(input.reading(), output.writing(), notices.writing());
  EXPECT_EQ(display.read_line(Screen(), no_echo), "last");
  EXPECT_EQ(display.read_line(Screen(), no_echo), std::nullopt);
}

TEST(TerminalDisplayPipe, PollsNeverWaitAndFlushDropsWhatCame) {
  Pipe input, output, notices;
  TerminalDisplay display(input.reading(), output.writing(), notices.writing());
  Screen screen;
  EXPECT_FALSE(display.input_waiting());
  EXPECT_EQ(display.poll_key(), std::nullopt);
  input.write("abc");
  EXPECT_TRUE(display.input_waiting());
  display.flush_keys();
  EXPECT_EQ(display.poll_key(), std::nullopt);
  input.write("d");
  EXPECT_EQ(display.wait_key(screen), 'd');
}

TEST(TerminalDisplayPipe, CtrlCEndsAKeyWait) {
  install_break_handler();
  clear_break_request();
  Pipe input, output, notices;
  TerminalDisplay display(input.reading(), output.writing(), notices.writing());
  pthread_t waiting = pthread_self();
  std::thread interrupter([waiting] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pthread_kill(waiting, SIGINT);
  });
  display.wait_key(Screen());
  interrupter.join();
  EXPECT_TRUE(break_requested());
  // A break already requested ends the next wait at once.
  display.wait_key(Screen());
  clear_break_request();
}

TEST(TerminalDisplayPipe, MirrorsThePromptWithThePipedReply) {
  Pipe input, output, notices;
  input.write("pattern.pat\n");
  input.close_writing();
  {
    TerminalDisplay display(input.reading(), output.writing(), notices.writing());
    Screen screen;
    ScreenFile screen_file(std::nullopt);
    Console console(kalmur_profile(), screen, display, screen_file);
    EXPECT_EQ(console.keys.prompted_input("FILE TO PLOT"), "pattern.pat");
    display.show_notice("kalmur: screen saved to k.png");
    display.run_ended(screen);
  }
  output.close_writing();
  notices.close_writing();
  EXPECT_EQ(output.read_all(), "FILE TO PLOT? pattern.pat\n");
  EXPECT_EQ(notices.read_all(), "kalmur: screen saved to k.png\n");
}

// The input ended before a reply: a log shows the prompt once, not once
// more rewritten without its trailing blank.
TEST(TerminalDisplayPipe, APromptWithoutReplyIsWrittenOnce) {
  Pipe input, output, notices;
  input.close_writing();
  {
    TerminalDisplay display(input.reading(), output.writing(), notices.writing());
    Screen screen;
    ScreenFile screen_file(std::nullopt);
    Console console(kalmur_profile(), screen, display, screen_file);
    EXPECT_THROW(console.keys.prompted_input("FILE TO PLOT"), Failure);
    console.report.end_run(ErrorCode::InputPastEndOfFile, false, {5, 0});
    display.run_ended(screen);
  }
  output.close_writing();
  EXPECT_TRUE(output.read_all().starts_with("FILE TO PLOT? \nInput past end of file"));
}

// A pseudo-terminal stands for the user's terminal.
class TerminalDisplayPty : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
  void TearDown() override {
    leave_key_mode();
    close(master);
    close(slave);
  }
  termios settings() const {
    termios now{};
    tcgetattr(slave, &now);
    return now;
  }
  bool in_key_mode() const {
    termios now = settings();
    return !(now.c_lflag & ICANON) && !(now.c_lflag & ECHO) && (now.c_lflag & ISIG);
  }
  bool in_own_mode() const {
    termios now = settings();
    return (now.c_lflag & ICANON) && (now.c_lflag & ECHO) && (now.c_lflag & ISIG);
  }
  void type(std::string_view text) const { ASSERT_EQ(write(master, text.data(), text.size()), ssize_t(text.size())); }
  // What the terminal shows from now on, up to and including `wanted`;
  // all of it so far when `wanted` does not come within ten seconds.
  std::string shown_until(std::string_view wanted) const {
    std::string shown;
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (shown.find(wanted) == std::string::npos && std::chrono::steady_clock::now() < give_up) {
      pollfd request{master, POLLIN, 0};
      if (poll(&request, 1, 100) <= 0) continue;
      char buffer[256];
      ssize_t count = read(master, buffer, sizeof buffer);
      if (count > 0) shown.append(buffer, static_cast<std::size_t>(count));
    }
    return shown;
  }
  // Waits (up to ten seconds) for a mode that another thread sets.
  template <typename Mode>
  static bool becomes(Mode mode) {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!mode()) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      std::this_thread::yield();
    }
    return true;
  }
  int master = -1, slave = -1;
};

TEST_F(TerminalDisplayPty, KeyModeAfterThePromptUntilTheRunEnds) {
  Pipe notices;
  TerminalDisplay display(slave, slave, notices.writing());
  Screen screen;
  type("name\n");
  EXPECT_TRUE(in_own_mode());
  EXPECT_EQ(display.read_line(screen, no_echo), "name");
  EXPECT_TRUE(in_key_mode());
  type("k");
  EXPECT_EQ(display.wait_key(screen), 'k');
  display.run_ended(screen);
  EXPECT_TRUE(in_own_mode());
}

// The child takes the key mode, then gets a signal; the terminal it leaves
// behind is checked here.
TEST_F(TerminalDisplayPty, SigtermGivesTheTerminalBack) {
  type("name\n");
  pid_t child = fork();
  if (child == 0) {
    TerminalDisplay display(slave, slave, slave);
    display.read_line(Screen(), no_echo);
    raise(SIGTERM);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_TRUE(in_own_mode());
}

TEST_F(TerminalDisplayPty, CtrlZGivesTheTerminalBackAndFgTakesTheKeyModeAgain) {
  type("name\n");
  pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);  // a stop is not delivered to an orphaned process group
    TerminalDisplay display(slave, slave, slave);
    display.read_line(Screen(), no_echo);
    raise(SIGTSTP);
    _exit(in_key_mode() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_TRUE(in_own_mode());
  kill(child, SIGCONT);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Arrow and function keys come as escape sequences; each is one key, so
// nothing of it is left for the next wait or for the shell.
TEST_F(TerminalDisplayPty, AnEscapeSequenceIsOneKey) {
  Pipe notices;
  TerminalDisplay display(slave, slave, notices.writing());
  Screen screen;
  type("name\n");
  display.read_line(screen, no_echo);
  for (std::string_view sequence : {"\x1b[A", "\x1b[15~", "\x1bOP", "\x1b[1;5C", "\x1bx"}) {
    SCOPED_TRACE(std::string(sequence.substr(1)));
    type(std::string(sequence) + "k");
    EXPECT_EQ(display.wait_key(screen), key_escape);
    EXPECT_EQ(display.poll_key(), 'k');
    type(sequence);
    EXPECT_EQ(display.poll_key(), key_escape);
    EXPECT_EQ(display.poll_key(), std::nullopt);
  }
  type("\x1b");  // Escape alone
  EXPECT_EQ(display.wait_key(screen), key_escape);
  EXPECT_EQ(display.poll_key(), std::nullopt);
}

// The reply after "Redo from start" is typed like the first one: with the
// terminal's line editing and echo, not in the key mode of the key waits.
TEST_F(TerminalDisplayPty, EveryReplyIsTypedWithLineEditing) {
  Pipe notices;
  TerminalDisplay display(slave, slave, notices.writing());
  Screen screen;
  type("a,b\n");
  EXPECT_EQ(display.read_line(screen, no_echo), "a,b");
  ASSERT_TRUE(in_key_mode());
  std::optional<std::string> second;
  std::thread reader([&] { second = display.read_line(screen, no_echo); });
  ASSERT_TRUE(becomes([this] { return in_own_mode(); }));
  type("nmx\x7f\x7f\x7fname\n");
  reader.join();
  EXPECT_EQ(second, "name");
  EXPECT_NE(shown_until("name").find("name"), std::string::npos);
  EXPECT_TRUE(in_key_mode());
}

// A wait for a key typed at the terminal is told on the notice stream,
// once; a key typed ahead is taken without it.
TEST_F(TerminalDisplayPty, TheFirstRealKeyWaitIsTold) {
  Pipe notices;
  TerminalDisplay display(slave, slave, notices.writing());
  display.set_key_wait_notice("kalmur: waiting for a key");
  Screen screen;
  type("name\na");
  display.read_line(screen, no_echo);
  EXPECT_EQ(display.wait_key(screen), 'a');  // typed ahead: no wait
  std::uint8_t key = 0;
  std::thread waiter([&] { key = display.wait_key(screen); });
  pollfd told{notices.reading(), POLLIN, 0};
  EXPECT_EQ(poll(&told, 1, 10000), 1);
  type("b");
  waiter.join();
  EXPECT_EQ(key, 'b');
  type("c");
  EXPECT_EQ(display.wait_key(screen), 'c');
  notices.close_writing();
  EXPECT_EQ(notices.read_all(), "kalmur: waiting for a key\n");
}

// After Ctrl-Z and fg at the prompt the terminal has dropped what was
// typed and shows the shell's lines: the prompt is shown again.
TEST_F(TerminalDisplayPty, ThePromptIsShownAgainAfterCtrlZAndFg) {
  pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);  // a stop is not delivered to an orphaned process group
    TerminalDisplay display(slave, slave, slave);
    Screen screen;
    ScreenFile screen_file(std::nullopt);
    Console console(kalmur_profile(), screen, display, screen_file);
    _exit(console.keys.prompted_input("FILE TO PLOT") == "name" ? 0 : 1);
  }
  EXPECT_NE(shown_until("FILE TO PLOT? ").find("FILE TO PLOT? "), std::string::npos);
  kill(child, SIGTSTP);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  kill(child, SIGCONT);
  EXPECT_NE(shown_until("FILE TO PLOT? ").find("\rFILE TO PLOT? "), std::string::npos);
  type("name\n");
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace kalmur::testing
