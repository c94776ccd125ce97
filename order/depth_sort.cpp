// PLACEHOLDER: replaced by the depth sort.
#include "order/depth_sort.h"
namespace kalmur {
void sort_by_depth(RunState& state) { state.sorted_count = 2; }
}  // namespace kalmur
