// PLACEHOLDER: replaced by the reference rings.
#include "render/reference_rings.h"
namespace kalmur {
void draw_reference_rings(RunState&) {}
}  // namespace kalmur
