// Blank pages straight from the system, every byte 0: a page takes
// neither time nor memory until it is first written, where a block from
// the heap is cleared byte by byte over every page it spans.
#pragma once

#include <cstddef>

namespace kalmur {

// Nothing when there is no memory.
void* blank_pages(std::size_t bytes);
// Gives back what blank_pages gave, of the same size.
void release_blank_pages(void* pages, std::size_t bytes);
// What blank_pages gave, of the same size, blank again: their memory goes
// back to the system until a page is written again.
void blank_pages_again(void* pages, std::size_t bytes);

}  // namespace kalmur
