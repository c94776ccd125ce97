// The window display: frames paced by the drawing's own progress, keys and
// the break and pause requests taken from the window's events. Built as a
// module of its own with the window library; the program loads it only
// when a window is wanted.
#include "platform/display/sdl_window_display.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/system/break_request.h"
#include "platform/display/sdl_display_loss.h"
#include "platform/files/screen_file.h"
#include "platform/display/window_display.h"

namespace kalmur {

namespace {

// At most about 60 frames a second, paced by the drawing's own progress.
constexpr auto frame_interval = std::chrono::milliseconds(16);
// A slow display (no graphics hardware) shows fewer frames rather than slow
// the drawing: the time between frames is at least this many times what
// the last frame took, so frames take at most a fifth of the run.
constexpr int frame_cost_factor = 4;
// How long an idle wait sleeps before it looks at the break request again.
constexpr int idle_wait_ms = 100;
constexpr int default_scale = 2;
constexpr int largest_scale = 16;
// The longest line the prompt takes, as on the old console.
constexpr std::size_t longest_line = 255;

constexpr std::string_view scale_variable = "KALMUR_SCALE";

// KALMUR_SCALE as a whole factor from 1 to the largest; nothing when it is
// anything else ("0", "-1", "abc", "3x").
std::optional<int> whole_factor(std::string_view text) {
  if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  int factor = std::stoi(std::string(text));
  if (factor < 1 || factor > largest_scale) return std::nullopt;
  return factor;
}

bool fits(WindowSize size, std::optional<WindowSize> desktop) {
  return !desktop || (size.width <= desktop->width && size.height <= desktop->height);
}

WindowSize scaled(int factor) { return {Screen::width * factor, Screen::height * factor}; }

// The largest whole factor up to `wanted` that fits the desktop; on a
// desktop smaller than the screen, the largest picture of its shape.
WindowSize fitting_size(int wanted, std::optional<WindowSize> desktop) {
  for (int factor = wanted; factor >= 1; --factor) {
    if (fits(scaled(factor), desktop)) return scaled(factor);
  }
  int width = std::min(desktop->width, desktop->height * Screen::width / Screen::height);
  return {std::max(width, 1), std::max(width * Screen::height / Screen::width, 1)};
}

std::string describe(WindowSize size) {
  return std::to_string(size.width) + " x " + std::to_string(size.height);
}

std::string window_title(const Profile& profile, bool paused) {
  std::string title(profile.module_name);
  return paused ? title + " (paused)" : title;
}

std::uint32_t argb(const Rgb6& colour) {
  return 0xFF000000u | std::uint32_t{component_to_8bit(colour.red)} << 16 |
         std::uint32_t{component_to_8bit(colour.green)} << 8 | std::uint32_t{component_to_8bit(colour.blue)};
}

// Keys that give no text of their own, as the bytes the program reads.
std::optional<std::uint8_t> control_key(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return key_enter;
    case SDLK_ESCAPE: return key_escape;
    case SDLK_BACKSPACE: return key_backspace;
    default: return std::nullopt;
  }
}

bool is_break_key(const SDL_Keysym& key) {
  bool control = (key.mod & KMOD_CTRL) != 0;
  return control && (key.sym == SDLK_c || key.sym == SDLK_PAUSE || key.sym == SDLK_CANCEL);
}

// SDL falls back to drivers that draw where nobody sees; they are taken
// only when asked for by name (SDL_VIDEODRIVER), as the tests do.
bool shows_nothing_unasked(std::string_view driver) {
  return (driver == "offscreen" || driver == "dummy") && SDL_GetHint(SDL_HINT_VIDEODRIVER) == nullptr;
}

void note_no_window(const Profile& profile, const char* what) {
  std::fprintf(stderr, "%.*s: no window (%s: %s); running in the terminal\n",
               static_cast<int>(profile.module_name.size()), profile.module_name.data(), what, SDL_GetError());
}

void warn(const Profile& profile, const std::string& warning) {
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(profile.module_name.size()), profile.module_name.data(),
               warning.c_str());
}

std::optional<WindowSize> usable_desktop() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return std::nullopt;
  return WindowSize{usable.w, usable.h};
}

std::optional<std::string_view> scale_setting() {
  const char* text = std::getenv(scale_variable.data());
  if (text == nullptr) return std::nullopt;
  return std::string_view(text);
}

// The video libraries print their own complaints (a missing runtime folder,
// an unreachable display) straight to standard error; the program says in
// its own words what it does instead. Standard error is pointed at
// /dev/null while the video system starts.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(::dup(STDERR_FILENO)) {
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

bool start_video() {
  QuietStandardError quiet;
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

}  // namespace

void frame_pixels(const Screen& screen, std::span<std::uint32_t, Screen::width * Screen::height> pixels) {
  std::array<std::uint32_t, 16> colours;
  std::transform(screen.palette().begin(), screen.palette().end(), colours.begin(), argb);
  const auto& attributes = screen.pixels();
  for (std::size_t i = 0; i < attributes.size(); ++i) pixels[i] = colours[attributes[i] & 15];
}

void draw_text_cursor(const Screen& screen, int row, int column,
                      std::span<std::uint32_t, Screen::width * Screen::height> pixels) {
  constexpr int cell_width = 8, cell_height = 16, cursor_rows = 2, text_attribute = 15;
  if (row < 1 || column < 1 || row * cell_height > Screen::height || column * cell_width > Screen::width) return;
  const std::uint32_t colour = argb(screen.palette()[text_attribute]);
  for (int y = row * cell_height - cursor_rows; y < row * cell_height; ++y) {
    std::uint32_t* line = &pixels[static_cast<std::size_t>(y) * Screen::width];
    std::fill(line + (column - 1) * cell_width, line + column * cell_width, colour);
  }
}

WindowSizeChoice choose_window_size(std::optional<std::string_view> setting, std::optional<WindowSize> desktop) {
  const WindowSize usual = fitting_size(default_scale, desktop);
  if (!setting || setting->empty()) return {usual, {}};
  const std::string named = std::string(scale_variable) + "=" + std::string(*setting);
  std::optional<int> factor = whole_factor(*setting);
  if (!factor) {
    return {usual, named + " is not a whole number from 1 to " + std::to_string(largest_scale) + "; using a " +
                       describe(usual) + " window"};
  }
  if (!fits(scaled(*factor), desktop)) {
    WindowSize fitting = fitting_size(*factor, desktop);
    return {fitting, named + " makes a " + describe(scaled(*factor)) + " window, larger than the desktop (" +
                         describe(*desktop) + "); using " + describe(fitting)};
  }
  return {scaled(*factor), {}};
}

LineEdit edit_line(std::string& text, std::uint8_t key) {
  if (key == key_enter) return LineEdit::Entered;
  if (key == key_backspace && !text.empty()) {
    text.pop_back();
    return LineEdit::Changed;
  }
  if (key == key_escape && !text.empty()) {
    text.clear();
    return LineEdit::Changed;
  }
  if (key < 32 || key > 126 || text.size() >= longest_line) return LineEdit::Unchanged;
  text += static_cast<char>(key);
  return LineEdit::Changed;
}

std::unique_ptr<SdlWindowDisplay> SdlWindowDisplay::open(const Profile& profile) {
  // The program's own Ctrl-C handler stays: SDL would turn SIGINT into a quit.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  pass_over_late_wakeups();
  if (!start_video()) {
    note_no_window(profile, "video");
    return nullptr;
  }
  if (shows_nothing_unasked(SDL_GetCurrentVideoDriver())) {
    SDL_SetError("no display");
    note_no_window(profile, "video");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  WindowSizeChoice size = choose_window_size(scale_setting(), usable_desktop());
  if (!size.warning.empty()) warn(profile, size.warning);
  SDL_Window* window = SDL_CreateWindow(window_title(profile, false).c_str(), SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, size.size.width, size.size.height,
                                        SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                      SDL_TEXTUREACCESS_STREAMING, Screen::width, Screen::height)
                                  : nullptr;
  if (texture == nullptr) {
    note_no_window(profile, "window");
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  watch_for_display_loss();
  return std::unique_ptr<SdlWindowDisplay>(new SdlWindowDisplay(profile, window, renderer, texture));
}

SdlWindowDisplay::SdlWindowDisplay(const Profile& profile, SDL_Window* window, SDL_Renderer* renderer,
                                   SDL_Texture* texture)
    : profile_(profile), window_(window), renderer_(renderer), texture_(texture) {
  // The aspect is kept (see redraw for the scale).
  SDL_RenderSetLogicalSize(renderer_, Screen::width, Screen::height);
  SDL_StartTextInput();
  redraw();
}

SdlWindowDisplay::~SdlWindowDisplay() {
  SDL_DestroyTexture(texture_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindowDisplay::present(const Screen& screen) {
  if (closed_) return;
  auto start = std::chrono::steady_clock::now();
  if (start < next_frame_) return;
  show(screen);
  auto shown = std::chrono::steady_clock::now();
  next_frame_ = shown + std::max<std::chrono::steady_clock::duration>(frame_interval,
                                                                     (shown - start) * frame_cost_factor);
  pump_events();
}

void SdlWindowDisplay::show(const Screen& screen) {
  if (closed_) return;
  frame_pixels(screen, pixels_);
  if (cursor_row_ != 0) draw_text_cursor(screen, cursor_row_, cursor_column_, pixels_);
  SDL_UpdateTexture(texture_, nullptr, pixels_.data(), Screen::width * sizeof(std::uint32_t));
  shown_ = true;
  redraw();
}

// Every screen pixel becomes a square of whole pixels where the window
// holds the whole screen at least once; a smaller window shows the whole
// screen shrunk rather than a part of it.
void SdlWindowDisplay::redraw() {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  bool whole_pixels = width >= Screen::width && height >= Screen::height;
  SDL_RenderSetIntegerScale(renderer_, whole_pixels ? SDL_TRUE : SDL_FALSE);
  // Shrunk, neighbouring pixels are blended so that thin lines and text
  // stay visible.
  SDL_SetTextureScaleMode(texture_, whole_pixels ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (shown_) SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

void SdlWindowDisplay::pump_events() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle_event(event);
  // A pause holds the run right here until Pause comes again; a break or a
  // closed window ends it, so that the run can notice them.
  while (paused_ && !closed_ && !break_requested()) wait_for_events();
  set_paused(false);
}

void SdlWindowDisplay::wait_for_events() {
  SDL_Event event;
  if (!SDL_WaitEventTimeout(&event, idle_wait_ms)) return;
  handle_event(event);
  while (SDL_PollEvent(&event)) handle_event(event);
}

void SdlWindowDisplay::handle_event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: close_window(); break;
    case SDL_KEYDOWN: handle_key(event.key); break;
    case SDL_TEXTINPUT: queue_text(event.text.text); break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) close_window();
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        if (!closed_) redraw();
      }
      break;
    default: break;
  }
}

void SdlWindowDisplay::handle_key(const SDL_KeyboardEvent& key) {
  if (is_break_key(key.keysym)) {
    if (key.repeat) return;
    ++breaks_seen_;
    request_break();
    set_paused(false);
  } else if (key.keysym.sym == SDLK_PAUSE) {
    // Only the program that looks for requests between its steps can pause.
    if (!key.repeat && profile_.polls_break_between_steps) set_paused(!paused_);
  } else if (auto byte = control_key(key.keysym.sym)) {
    keys_.push_back(*byte);
  }
}

// Typed text arrives as UTF-8; the program reads printable ASCII only.
void SdlWindowDisplay::queue_text(std::string_view text) {
  for (char c : text) {
    auto byte = static_cast<std::uint8_t>(c);
    if (byte >= 32 && byte <= 126) keys_.push_back(byte);
  }
}

void SdlWindowDisplay::close_window() {
  if (closed_) return;
  closed_ = true;
  paused_ = false;
  request_break();
  // The run may go on drawing for a while before it notices; the window
  // goes away now.
  SDL_HideWindow(window_);
}

void SdlWindowDisplay::set_paused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  SDL_SetWindowTitle(window_, window_title(profile_, paused_).c_str());
}

bool SdlWindowDisplay::break_since(int breaks_before, bool flag_before) const {
  return breaks_seen_ != breaks_before || (!flag_before && break_requested());
}

bool SdlWindowDisplay::input_waiting() {
  pump_events();
  return closed_ || !keys_.empty();
}

std::optional<std::uint8_t> SdlWindowDisplay::poll_key() {
  pump_events();
  if (closed_) return key_enter;
  if (keys_.empty()) return std::nullopt;
  std::uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

std::uint8_t SdlWindowDisplay::wait_key(const Screen& screen) {
  show(screen);
  int breaks_before = breaks_seen_;
  bool flag_before = break_requested();
  for (;;) {
    if (auto key = poll_key()) return *key;
    // A break that was already pending does not end this wait: the report
    // that follows a break waits for a key of its own.
    if (break_since(breaks_before, flag_before)) return key_break;
    wait_for_events();
  }
}

void SdlWindowDisplay::flush_keys() {
  pump_events();
  keys_.clear();
}

std::optional<std::string> SdlWindowDisplay::read_line(const Screen& screen,
                                                       const std::function<void(std::string_view)>& echo) {
  std::string text;
  show(screen);
  for (;;) {
    pump_events();
    if (closed_ || break_requested()) return std::nullopt;
    while (!keys_.empty()) {
      std::uint8_t key = keys_.front();
      keys_.pop_front();
      LineEdit edit = edit_line(text, key);
      if (edit == LineEdit::Entered) return text;
      if (edit == LineEdit::Changed) {
        echo(text);
        show(screen);
      }
    }
    wait_for_events();
  }
}

void SdlWindowDisplay::text_cursor_at(int row, int column) {
  cursor_row_ = row;
  cursor_column_ = column;
}

void SdlWindowDisplay::run_ended(const Screen& screen) { show(screen); }

}  // namespace kalmur

// The module's entry point, looked up by name when a window is wanted.
extern "C" kalmur::Display* kalmur_open_window_display(const kalmur::Profile& profile) {
  return kalmur::SdlWindowDisplay::open(profile).release();
}

// The entry point keeps the signature the loader calls it by.
[[maybe_unused]] static constexpr kalmur::WindowDisplayFactory* checked_entry = kalmur_open_window_display;
