// How a program ends when memory runs out so far that not even the
// exception telling it can be made: the runtime then calls std::terminate
// with no exception under way. Every program says so in one line and ends
// with its own status; any other ending by std::terminate goes on to the
// handler that was there before.
#pragma once

#include <string_view>

namespace kalmur {

struct MemoryEnding {
  std::string_view (*name)();  // asked at the ending: by then the program may know its name better
  std::string_view message;    // ": out of memory\n", written after the name
  int status;
};

// Puts the ending in place. Called by a program's static object made
// before any other (init_priority), since memory can run out that early.
void end_without_memory_as(const MemoryEnding& ending);

}  // namespace kalmur
