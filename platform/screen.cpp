// PLACEHOLDER: replaced by the raster screen implementation.
#include "platform/screen.h"
#include "platform/failure.h"
namespace kalmur {
// A function-local static, value-initialised, so all 16 entries are {0, 0, 0}; every call returns
// a reference to the same array, which set_graphics_mode copies into palette_.
const std::array<Rgb6, 16>& startup_palette() { static std::array<Rgb6, 16> p{}; return p; }
// Construction goes through set_graphics_mode, so a new screen starts with every pixel zeroed and
// the start-up palette loaded.
Screen::Screen() { set_graphics_mode(); }
void Screen::set_graphics_mode() { pixels_.fill(0); palette_ = startup_palette(); }
// Zeroes all 640 x 480 = 307200 attributes; the palette and the last point referenced keep their
// values.
void Screen::clear() { pixels_.fill(0); }
void Screen::set_palette(int, std::int64_t) { fail(ErrorCode::IllegalFunctionCall); }
void Screen::line(int, int, int, int, int) {}
void Screen::line_to(int, int, int) {}
void Screen::box(int, int, int, int, int) {}
void Screen::filled_box(int, int, int, int, int) {}
void Screen::flood_fill(int, int, int, int) {}
std::int64_t Screen::image_size(int, int) { return 0; }
void Screen::get_image(int, int, int, int, std::span<std::uint8_t>) { fail(ErrorCode::IllegalFunctionCall); }
void Screen::put_image_or(int, int, std::span<const std::uint8_t>) { fail(ErrorCode::IllegalFunctionCall); }
int Screen::read_pixel(int, int) const { return -1; }
int Screen::read_pixel(float, float) const { return -1; }
void Screen::set_pixel(int, int, int) {}
void Screen::set_pixel(float, float, int) {}
}  // namespace kalmur
