// The window display: the screen shown in a window, scaled by a whole
// factor, and the keyboard read from that window. Built only with SDL2;
// nothing outside these two files sees an SDL type.
#pragma once

#include <SDL.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/display/display.h"
#include "platform/system/profile.h"
#include "platform/raster/screen.h"

namespace kalmur {

// The screen as 0xAARRGGBB pixels, row by row, in the palette's colours.
void frame_pixels(const Screen& screen, std::span<std::uint32_t, Screen::width * Screen::height> pixels);

// The text cursor of a prompt, drawn into a frame (never into the screen):
// the bottom two pixel rows of the cell at `row`, `column` (from 1) in
// the text's colour.
void draw_text_cursor(const Screen& screen, int row, int column,
                      std::span<std::uint32_t, Screen::width * Screen::height> pixels);

// The window's first size, from KALMUR_SCALE (`setting`, nothing when it
// is not set) and the desktop's usable size (nothing when unknown): a
// whole factor of 640 x 480 that fits the desktop, the largest picture
// that fits when not even factor 1 does. `warning` says what was wrong
// with the setting and what is used instead; empty when nothing was.
struct WindowSize {
  int width, height;
  bool operator==(const WindowSize&) const = default;
};
struct WindowSizeChoice {
  WindowSize size;
  std::string warning;
};
WindowSizeChoice choose_window_size(std::optional<std::string_view> setting, std::optional<WindowSize> desktop);

// One key applied to the line being typed at a prompt.
enum class LineEdit { Unchanged, Changed, Entered };
LineEdit edit_line(std::string& text, std::uint8_t key);

class SdlWindowDisplay : public Display {
 public:
  // Opens the window; nullptr (with a note on stderr) when none can be opened.
  static std::unique_ptr<SdlWindowDisplay> open(const Profile& profile);
  ~SdlWindowDisplay() override;

  void present(const Screen& screen) override;
  bool frame_due() override { return !closed_ && std::chrono::steady_clock::now() >= next_frame_; }
  void text_row_changed(int, std::string_view) override {}
  void text_cursor_at(int row, int column) override;
  bool input_waiting() override;
  std::optional<std::uint8_t> poll_key() override;
  std::uint8_t wait_key(const Screen& screen) override;
  void flush_keys() override;
  std::optional<std::string> read_line(const Screen& screen,
                                       const std::function<void(std::string_view)>& echo) override;
  void run_ended(const Screen& screen) override;

  // The window was closed: every later wait is answered at once.
  bool closed() const { return closed_; }
  bool paused() const { return paused_; }

 private:
  SdlWindowDisplay(const Profile& profile, SDL_Window* window, SDL_Renderer* renderer, SDL_Texture* texture);

  // Uploads the screen and shows it now.
  // (The frame keeps the last screen shown, so that the cursor can move
  // without a new screen.)
  void show(const Screen& screen);
  // Shows the last frame again (the window was exposed or resized).
  void redraw();
  // Handles every event that has come, then holds while paused.
  void pump_events();
  // Sleeps until an event comes (or a moment passes, so that a Ctrl-C from
  // the terminal is seen) and handles what came.
  void wait_for_events();
  void handle_event(const SDL_Event& event);
  void handle_key(const SDL_KeyboardEvent& key);
  void queue_text(std::string_view text);
  void close_window();
  void set_paused(bool paused);
  // True when a break was requested since `breaks_before` was taken.
  bool break_since(int breaks_before, bool flag_before) const;

  const Profile& profile_;
  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_;
  std::chrono::steady_clock::time_point next_frame_{};
  std::array<std::uint32_t, Screen::width * Screen::height> pixels_{};
  std::deque<std::uint8_t> keys_;
  int breaks_seen_ = 0;  // Ctrl-C presses in the window
  int cursor_row_ = 0, cursor_column_ = 0;  // the prompt's text cursor; row 0: none
  bool shown_ = false;   // a frame has been uploaded
  bool closed_ = false;
  bool paused_ = false;
};

}  // namespace kalmur
