// A console, or a text screen alone, on a fresh screen with a recording
// display, and a look at what a text cell shows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/console_font.h"
#include "platform/system/profile.h"
#include "platform/files/screen_file.h"
#include "tests/platform/display/recording_display.h"

namespace kalmur::testing {

struct ConsoleRig {
  explicit ConsoleRig(const Profile& profile = kalmur_profile(), std::string typed = {},
                      std::optional<std::string> screen_path = std::nullopt)
      : display(std::move(typed)),
        screen_file(std::move(screen_path), [this](std::string_view line) { notices.emplace_back(line); }),
        console(profile, screen, display, screen_file) {}

  Screen screen;
  RecordingDisplay display;
  ScreenFile screen_file;
  Console console;
  std::vector<std::string> notices;  // what the screen file told the user
};

// The text screen alone: no program, no keys, no screen file.
struct TextRig {
  Screen screen;
  RecordingDisplay display;
  DisplayLink link{display};
  TextScreen text{screen, link};
};

// Whether the text cell at (row, column) shows `character` in the text
// attribute on attribute 0, every one of its 8 x 16 pixels.
inline bool cell_shows(const Screen& screen, int row, int column, char character) {
  const ConsoleFont::Glyph& glyph = console_font().glyph(static_cast<std::uint8_t>(character));
  for (int y = 0; y < TextScreen::cell_height; ++y) {
    for (int x = 0; x < TextScreen::cell_width; ++x) {
      int expected = (glyph[y] >> (7 - x)) & 1 ? TextScreen::text_attribute : 0;
      int pixel = screen.read_pixel((column - 1) * TextScreen::cell_width + x, (row - 1) * TextScreen::cell_height + y);
      if (pixel != expected) return false;
    }
  }
  return true;
}

// The row's text without its trailing blanks.
inline std::string trimmed_row(const TextScreen& screen, int row) {
  std::string text(screen.row_text(row));
  return text.erase(text.find_last_not_of(' ') + 1);
}

}  // namespace kalmur::testing
