// How the heap treats the memory a run gives back.
#pragma once

namespace kalmur {

// A run frees large tables (the conversion tables after reading, the
// figures' keys) before it makes others (the PNG's rows); kept at the top
// of the heap, that memory is used again without the system clearing
// fresh pages for it. Called once, before the first run.
void keep_freed_memory_for_reuse();

}  // namespace kalmur
