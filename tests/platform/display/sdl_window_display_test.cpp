// Tests of the window display: the frame's colours, the prompt's line
// editor, and the keys, break, pause and close fed as window events to a
// window on SDL's off-screen video driver.
#ifdef KALMUR_WITH_SDL

#include "platform/display/sdl_window_display.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/display/sdl_display_loss.h"
#include "platform/system/break_request.h"

#ifdef KALMUR_WITH_X11
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

namespace kalmur {
namespace {

// Palette entries pack a 6-bit red, green and blue as red + 256 × green + 65536 × blue, and the
// frame scales each to 8 bits by rounding c × 255 / 63: 42 gives 170, 32 gives 129.52, so 130, 21
// gives 85 and 63 gives 255.
TEST(SdlWindowDisplayFrame, ShowsEachAttributeInItsPaletteColourAtFullRange) {
  Screen screen;
  // Components 0, 1, 21, 32, 42, 63 in different channels of four entries.
  screen.set_palette(1, 42 * 65536);
  screen.set_palette(6, 63 + 256 * 32 + 65536 * 1);
  screen.set_palette(9, 21 + 256 * 63);
  screen.set_palette(15, 0);
  struct Case {
    int x, y, attribute;
    int red, green, blue;  // 6-bit
  };
  // The four corners check the first and last pixel of both the first and the last row, so an
  // offset or a row stride that is off by one shows up.
  const Case cases[] = {{0, 0, 1, 0, 0, 42}, {639, 0, 6, 63, 32, 1}, {0, 479, 9, 21, 63, 0}, {639, 479, 15, 0, 0, 0}};
  for (const Case& c : cases) screen.set_pixel(c.x, c.y, c.attribute);
  std::vector<std::uint32_t> pixels(Screen::width * Screen::height);
  frame_pixels(screen, std::span<std::uint32_t, Screen::width * Screen::height>(pixels.data(), pixels.size()));
  // std::lround rounds halves away from zero; 1 × 255 / 63 = 4.05 gives 4.
  auto eight_bit = [](int c) { return static_cast<std::uint32_t>(std::lround(c * 255.0 / 63.0)); };
  for (const Case& c : cases) {
    // Alpha is always full; red sits in bits 16 to 23 and blue in the low byte.
    std::uint32_t expected = 0xFF000000u | eight_bit(c.red) << 16 | eight_bit(c.green) << 8 | eight_bit(c.blue);
    EXPECT_EQ(pixels[c.y * Screen::width + c.x], expected) << "attribute " << c.attribute;
  }
}

TEST(SdlWindowDisplayFrame, TheTextCursorUnderlinesItsCellInTheFrameOnly) {
  Screen screen;
  std::vector<std::uint32_t> pixels(Screen::width * Screen::height);
  std::span<std::uint32_t, Screen::width * Screen::height> frame(pixels.data(), pixels.size());
  frame_pixels(screen, frame);
  // A default Screen is all attribute 0, so pixel 0 gives the frame colour of an untouched cell.
  const std::uint32_t background = pixels[0];
  draw_text_cursor(screen, 2, 80, frame);  // the last column of row 2: pixels 632-639, rows 16-31
  auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * Screen::width + x]; };
  for (int y = 16; y < 32; ++y) {
    // Only the bottom two of the cell's sixteen pixel rows, 30 and 31, carry the underline.
    bool underline = y >= 30;
    EXPECT_EQ(at(632, y) != background, underline) << y;
    EXPECT_EQ(at(639, y) != background, underline) << y;
    // Pixel 631 is the last pixel of column 79, which must stay untouched.
    EXPECT_EQ(at(631, y), background) << y;
  }
  EXPECT_EQ(screen.read_pixel(632, 31), 0);  // the screen itself has no cursor
}

// With no setting the window is twice 640×480 when the desktop allows it, else the largest 4:3
// size that fits (400 wide gives 400×300). A usable setting is taken as given, even with no
// desktop size known. A rejected one warns and falls back to the default: out of range ("17", "0",
// "-1"), not a whole number ("abc", "3x"), or too large for the desktop ("16", or "3" on 800×600,
// which gives 640×480). An empty setting counts as unset and does not warn.
TEST(SdlWindowDisplaySize, KalmurScaleIsCheckedAndTheWindowFitsTheDesktop) {
  const WindowSize large{1920, 1200}, small{800, 600}, tiny{400, 400};
  struct Case {
    std::optional<std::string_view> setting;
    std::optional<WindowSize> desktop;
    WindowSize size;
    bool warned;
  };
  const Case cases[] = {
      {std::nullopt, large, {1280, 960}, false},
      {std::nullopt, small, {640, 480}, false},
      {std::nullopt, tiny, {400, 300}, false},
      {std::nullopt, std::nullopt, {1280, 960}, false},
      {"1", large, {640, 480}, false},
      {"3", std::nullopt, {1920, 1440}, false},
      {"16", large, {1280, 960}, true},
      {"3", small, {640, 480}, true},
      {"0", large, {1280, 960}, true},
      {"-1", large, {1280, 960}, true},
      {"abc", large, {1280, 960}, true},
      {"3x", large, {1280, 960}, true},
      {"17", std::nullopt, {1280, 960}, true},
      {"", large, {1280, 960}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setting.value_or("(not set)")));
    WindowSizeChoice choice = choose_window_size(c.setting, c.desktop);
    EXPECT_EQ(choice.size, c.size);
    EXPECT_EQ(!choice.warning.empty(), c.warned) << choice.warning;
    if (c.warned) {
      // The warning names the variable and the value it was given, followed by a space.
      EXPECT_TRUE(choice.warning.starts_with("KALMUR_SCALE=" + std::string(*c.setting) + " "));
    }
  }
}

// Backspace drops the last character and does nothing on an empty line. Escape empties it. Tab,
// 0x01 and 0x7f are ignored. The line holds at most 255 characters.
TEST(SdlWindowDisplayLineEditor, EditsTheLineKeyByKey) {
  struct Case {
    std::string keys;
    std::string text;
    bool entered;
  };
  const std::string long_line(300, 'x');
  const Case cases[] = {
      {"PAT.PAT\r", "PAT.PAT", true},
      {"ab\bc\r", "ac", true},
      {"\b\bab", "ab", false},
      {"junk\x1bgood\r", "good", true},
      {"a\tb\x01\x7f" "c\r", "abc", true},
      {"a\rb", "a", true},
      {long_line + "\r", std::string(255, 'x'), true},
  };
  for (const Case& c : cases) {
    std::string text;
    bool entered = false;
    for (char key : c.keys) {
      // Feeding stops at the first Return, so any key after it never reaches the text ("a\rb"
      // gives "a").
      if (edit_line(text, static_cast<std::uint8_t>(key)) == LineEdit::Entered) {
        entered = true;
        break;
      }
    }
    EXPECT_EQ(text, c.text) << c.keys;
    EXPECT_EQ(entered, c.entered) << c.keys;
  }
}

void push_text(const char* text) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  // The event is zero-initialised and the copy stops one byte short, so the text always ends in a
  // terminator.
  std::strncpy(event.text.text, text, sizeof event.text.text - 1);
  SDL_PushEvent(&event);
}

void push_key(SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = key;
  event.key.keysym.mod = modifiers;
  SDL_PushEvent(&event);
}

void push_close() {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&event);
}

class SdlWindowDisplayEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    // The off-screen driver must be chosen before any window is opened.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The break request is shared by the whole process, so it is cleared on both sides of each
    // test to keep one test's break from leaking into the next.
    clear_break_request();
  }
  void TearDown() override { clear_break_request(); }

  // EXPECT rather than ASSERT, since ASSERT cannot return a value; each caller then asserts on the
  // pointer itself.
  std::unique_ptr<SdlWindowDisplay> open(const Profile& profile) {
    auto display = SdlWindowDisplay::open(profile);
    EXPECT_NE(display, nullptr);
    return display;
  }

  Screen screen_;
};

TEST_F(SdlWindowDisplayEvents, ReadsALineEchoingEveryEditAndLeavesLaterKeys) {
  auto display = open(kalmur_profile());
  ASSERT_TRUE(display);
  push_text("dipa");
  push_key(SDLK_BACKSPACE);
  push_text("ole.pat");
  push_key(SDLK_RETURN);
  push_text("q");
  std::vector<std::string> echoed;
  auto line = display->read_line(screen_, [&](std::string_view text) { echoed.emplace_back(text); });
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(*line, "dipole.pat");
  ASSERT_FALSE(echoed.empty());
  EXPECT_EQ(echoed.back(), "dipole.pat");
  // The echoes run "d", "di", "dip", "dipa", then "dip", so index 4 is the first echo after the
  // Backspace.
  EXPECT_EQ(echoed[4], "dip");  // after the Backspace
  // The "q" typed after Return stays queued for later reads.
  EXPECT_TRUE(display->input_waiting());
  EXPECT_EQ(display->poll_key(), std::optional<std::uint8_t>('q'));
  EXPECT_EQ(display->poll_key(), std::nullopt);
  EXPECT_FALSE(break_requested());
}

// Escape and keypad Enter become their key bytes; the flush then drops the queued Backspace along
// with "xyz".
TEST_F(SdlWindowDisplayEvents, ControlKeysBecomeTheirBytesAndFlushDropsThem) {
  auto display = open(kalmur_profile());
  ASSERT_TRUE(display);
  push_key(SDLK_ESCAPE);
  push_key(SDLK_KP_ENTER);
  push_key(SDLK_BACKSPACE);
  EXPECT_EQ(display->wait_key(screen_), key_escape);
  EXPECT_EQ(display->poll_key(), std::optional<std::uint8_t>(key_enter));
  push_text("xyz");
  display->flush_keys();
  EXPECT_FALSE(display->input_waiting());
  EXPECT_EQ(display->poll_key(), std::nullopt);
}

// Ctrl-C both answers the wait with key_break and raises the break request, which stays raised
// while the next wait takes a real key.
TEST_F(SdlWindowDisplayEvents, ControlCEndsAKeyWaitAsABreakButAPendingBreakDoesNot) {
  auto display = open(kalmur_profile());
  ASSERT_TRUE(display);
  push_key(SDLK_c, KMOD_LCTRL);
  EXPECT_EQ(display->wait_key(screen_), key_break);
  EXPECT_TRUE(break_requested());
  // The wait after the break report takes a key of its own.
  push_text("k");
  EXPECT_EQ(display->wait_key(screen_), 'k');
}

TEST_F(SdlWindowDisplayEvents, ABreakAbandonsThePrompt) {
  auto display = open(kalmur1_profile());
  ASSERT_TRUE(display);
  push_text("half");
  push_key(SDLK_PAUSE, KMOD_RCTRL);
  // With this profile, Ctrl with Pause is a break, and the half-typed line yields no line at all.
  EXPECT_EQ(display->read_line(screen_, [](std::string_view) {}), std::nullopt);
  EXPECT_TRUE(break_requested());
}

TEST_F(SdlWindowDisplayEvents, ClosingTheWindowIsABreakAndAnswersEveryLaterWait) {
  for (const Profile* profile : {&kalmur_profile(), &kalmur1_profile()}) {
    // The break request outlives each display, so each profile starts with it cleared.
    clear_break_request();
    auto display = open(*profile);
    ASSERT_TRUE(display);
    push_close();
    EXPECT_EQ(display->read_line(screen_, [](std::string_view) {}), std::nullopt) << profile->module_name;
    EXPECT_TRUE(break_requested());
    EXPECT_TRUE(display->closed());
    // Once the window is closed, every wait and poll answers key_enter at once, and present and
    // run_ended return without blocking.
    EXPECT_EQ(display->wait_key(screen_), key_enter);
    EXPECT_EQ(display->wait_key(screen_), key_enter);
    EXPECT_EQ(display->poll_key(), std::optional<std::uint8_t>(key_enter));
    EXPECT_TRUE(display->input_waiting());
    display->present(screen_);
    display->run_ended(screen_);
  }
}

// Waits until the display has taken every key pushed so far, as it does
// when a frame handles the window's events.
void wait_until_keys_taken() {
  // With a null array and SDL_PEEKEVENT, SDL_PeepEvents counts the queued key-down events without
  // removing them.
  while (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN) > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

TEST_F(SdlWindowDisplayEvents, PauseHoldsTheRunUntilPressedAgain) {
  auto display = open(kalmur_profile());
  ASSERT_TRUE(display);
  push_key(SDLK_PAUSE);
  std::atomic<bool> pressed_again = false;
  // The helper thread waits until the first Pause has been taken, marks the second press, then
  // sends "a" and a second Pause; present on the main thread must not return before that.
  std::thread second_press([&] {
    wait_until_keys_taken();
    pressed_again = true;
    push_text("a");
    push_key(SDLK_PAUSE);
  });
  display->present(screen_);
  // The flag is read before the join, since after the join it would read true whatever present
  // did.
  const bool held_until_pressed_again = pressed_again;
  second_press.join();
  EXPECT_TRUE(held_until_pressed_again) << "the frame went on while paused";
  EXPECT_FALSE(display->paused());
  EXPECT_FALSE(break_requested());
  // A key typed during the pause is kept for the run.
  EXPECT_EQ(display->poll_key(), std::optional<std::uint8_t>('a'));
}

TEST_F(SdlWindowDisplayEvents, ABreakOrACloseEndsAPause) {
  struct Case {
    const char* name;
    void (*request)();
  };
  const Case cases[] = {{"Ctrl-C", [] { push_key(SDLK_c, KMOD_LCTRL); }},
                        {"close", push_close},
                        {"terminal Ctrl-C", request_break}};
  for (const Case& c : cases) {
    clear_break_request();
    auto display = open(kalmur_profile());
    ASSERT_TRUE(display);
    push_key(SDLK_PAUSE);
    std::thread request([&] {
      wait_until_keys_taken();
      c.request();
    });
    display->present(screen_);
    request.join();
    EXPECT_FALSE(display->paused()) << c.name;
    EXPECT_TRUE(break_requested()) << c.name;
  }
}

TEST_F(SdlWindowDisplayEvents, TheSecondProgramDoesNotPause) {
  auto display = open(kalmur1_profile());
  ASSERT_TRUE(display);
  push_key(SDLK_PAUSE);
  // Should the frame hold after all, a second Pause frees it so that the
  // test ends and fails rather than hangs.
  std::atomic<bool> returned = false, freed = false;
  // The guard polls every 10 ms for up to 30 seconds, sending a freeing Pause only if present has
  // not returned by then.
  std::thread guard([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!returned && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!returned) {
      freed = true;
      push_key(SDLK_PAUSE);
    }
  });
  display->present(screen_);
  returned = true;
  guard.join();
  EXPECT_FALSE(freed) << "the frame held on Pause";
  EXPECT_FALSE(display->paused());
}

#ifdef KALMUR_WITH_X11

// Global, because the Xlib error handler is a plain function that takes no state of its own.
std::vector<int> errors_passed_on;
int record_error(::Display*, XErrorEvent* error) {
  errors_passed_on.push_back(error->error_code);
  return 0;
}

// The wake-up that reaches the window after it is gone ends nothing; any
// other error still goes to the handler that was there before the window
// (Xlib's own ends the process).
TEST(SdlWindowDisplayX11, OnlyALateWakeUpIsPassedOver) {
  // record_error is installed first so that pass_over_late_wakeups takes it as the handler it
  // passes errors on to. Setting nullptr then hands back that installed handler, and the original
  // handler is put back.
  XErrorHandler original = XSetErrorHandler(record_error);
  pass_over_late_wakeups();
  XErrorHandler installed = XSetErrorHandler(nullptr);
  XSetErrorHandler(original);
  struct Case {
    unsigned char request, error;
    bool passed_on;
  };
  // Only BadWindow from SendEvent is swallowed; another error from the same request, or the same
  // error from another request, still goes on.
  const Case cases[] = {{X_SendEvent, BadWindow, false},
                        {X_SendEvent, BadValue, true},
                        {X_MapWindow, BadWindow, true},
                        {X_GetProperty, BadAtom, true}};
  for (const Case& c : cases) {
    errors_passed_on.clear();
    XErrorEvent error{};
    error.type = 0;
    error.request_code = c.request;
    error.error_code = c.error;
    // The installed handler is called directly, with no display connection.
    installed(nullptr, &error);
    EXPECT_EQ(errors_passed_on, c.passed_on ? std::vector<int>{c.error} : std::vector<int>{})
        << "request " << int{c.request} << ", error " << int{c.error};
  }
}

#endif  // KALMUR_WITH_X11

}  // namespace
}  // namespace kalmur

#else

#include <gtest/gtest.h>

TEST(SdlWindowDisplay, NeedsTheWindowLibrary) {
  // Built without SDL, the suite still reports this test, as skipped.
  GTEST_SKIP() << "this build has no window display (built without SDL2)";
}

#endif  // KALMUR_WITH_SDL
