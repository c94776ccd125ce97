// Blank pages, mapped from the system.
#include "platform/system/blank_pages.h"

#include <sys/mman.h>

#include <cstring>

namespace kalmur {

void* blank_pages(std::size_t bytes) {
  void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return pages == MAP_FAILED ? nullptr : pages;
}

void release_blank_pages(void* pages, std::size_t bytes) {
  if (pages != nullptr) ::munmap(pages, bytes);
}

void blank_pages_again(void* pages, std::size_t bytes) {
  // A private anonymous page dropped reads as zeros when next touched.
  if (pages != nullptr && ::madvise(pages, bytes, MADV_DONTNEED) != 0) std::memset(pages, 0, bytes);
}

}  // namespace kalmur
