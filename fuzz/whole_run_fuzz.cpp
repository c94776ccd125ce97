// Whole runs of both programs on arbitrary bytes as the pattern file. A
// run may end in the stop report or in any error report; a crash, a
// sanitizer report, an exception other than a run failure, a break report
// nobody asked for or a draw order out of order is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "fuzz/run_on_bytes.h"

namespace {

void run_and_check(const kalmur::Program& program, std::string bytes) {
  const kalmur::fuzzing::RunEnd end = kalmur::fuzzing::run_on_bytes(program, std::move(bytes));
  if (end.error == kalmur::ErrorCode::Break) std::abort();
  if (!end.draw_order_sound) std::abort();
  if (end.exit_status != (end.error ? 1 : 0)) std::abort();
}

}  // namespace

// Two whole runs of a typical pattern free under a megabyte, so a
// quarantine of 16 MB still holds the blocks freed in the last dozen inputs
// and finds a use after any of those frees. With the default 256 MB each
// input's blocks came from memory long out of the cache or back from the
// kernel, some 7 % of the time. ASAN_OPTIONS in the environment override it.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  run_and_check(kalmur::kalmur_program(), bytes);
  run_and_check(kalmur::kalmur1_program(), std::move(bytes));
  return 0;
}
