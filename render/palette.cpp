// PLACEHOLDER: replaced by the palette set-up.
#include "render/palette.h"
namespace kalmur {
void set_up_palette(RunState&) {}
}  // namespace kalmur
