#include "programs/memory_ending.h"

#include <unistd.h>

#include <cstdlib>
#include <exception>

namespace kalmur {

namespace {

// The one ending of the process, as the signal set-up is one.
MemoryEnding ending{};
std::terminate_handler handler_before = nullptr;

// Only write(2) and _exit: nothing that could ask for memory.
[[noreturn]] void terminate_without_memory() {
  if (!std::current_exception()) {
    const std::string_view name = ending.name();
    if (::write(STDERR_FILENO, name.data(), name.size()) >= 0) {
      if (::write(STDERR_FILENO, ending.message.data(), ending.message.size()) < 0) {
      }
    }
    ::_exit(ending.status);
  }
  if (handler_before) handler_before();
  std::abort();
}

}  // namespace

void end_without_memory_as(const MemoryEnding& given) {
  ending = given;
  const std::terminate_handler before = std::set_terminate(terminate_without_memory);
  if (before != terminate_without_memory) handler_before = before;
}

}  // namespace kalmur
