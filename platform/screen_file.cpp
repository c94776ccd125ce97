// PLACEHOLDER: replaced by the PNG writer.
#include "platform/screen_file.h"
namespace kalmur {
void write_png(const Screen&, const ByteSink&) {}
std::uint8_t component_to_8bit(std::uint8_t c) { return c; }
void ScreenFile::save(const Screen&) {}
}  // namespace kalmur
