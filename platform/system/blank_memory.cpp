// Blank memory from the heap for small blocks, from the system for large.
#include "platform/system/blank_memory.h"

#include <sys/mman.h>

#include <cstdlib>

namespace kalmur {

namespace {

// Below this, a block shares its pages with others and the heap is
// cheaper than a mapping of its own.
constexpr std::size_t pages_of_its_own = 16 * 1024;

}  // namespace

void* blank_memory(std::size_t bytes) {
  if (bytes < pages_of_its_own) return std::calloc(1, bytes);
  void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return pages == MAP_FAILED ? nullptr : pages;
}

void release_blank_memory(void* memory, std::size_t bytes) {
  if (memory == nullptr) return;
  if (bytes < pages_of_its_own) {
    std::free(memory);
  } else {
    ::munmap(memory, bytes);
  }
}

}  // namespace kalmur
