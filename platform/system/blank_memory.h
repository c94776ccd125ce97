// Memory that comes blank, every byte 0, and is touched only where it is
// used: a run fills a corner of its 15000-point tables, and a run that
// ends early none of them.
#pragma once

#include <cstddef>

namespace kalmur {

// Nothing when there is no memory. calloc clears a block from the heap
// byte by byte, writing over every page of it; a block of many pages comes
// straight from the system instead, whose fresh pages are blank and cost
// neither time nor memory until they are first written.
void* blank_memory(std::size_t bytes);
// Gives back what blank_memory gave, of the same size.
void release_blank_memory(void* memory, std::size_t bytes);

}  // namespace kalmur
