// PLACEHOLDER: replaced by the patch renderer.
#include "render/patch_renderer.h"
namespace kalmur {
void paint_surface(RunState&) {}
}  // namespace kalmur
