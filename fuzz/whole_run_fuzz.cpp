// Whole runs of both programs on arbitrary bytes as the pattern file. A
// run may end in the stop report or in any error report; a crash, a
// sanitizer report, an exception other than a run failure, a break report
// nobody asked for or a draw order out of order is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/run_on_bytes.h"

namespace {

void run_and_check(const kalmur::Program& program, const std::string& bytes) {
  const kalmur::fuzzing::RunEnd end = kalmur::fuzzing::run_on_bytes(program, bytes);
  if (end.error == kalmur::ErrorCode::Break) std::abort();
  if (!end.draw_order_sound) std::abort();
  if (end.exit_status != (end.error ? 1 : 0)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  run_and_check(kalmur::kalmur_program(), bytes);
  run_and_check(kalmur::kalmur1_program(), bytes);
  return 0;
}
