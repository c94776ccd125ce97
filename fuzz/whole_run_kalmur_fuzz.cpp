// Whole runs of kalmur on arbitrary bytes as the pattern file (the
// harness, and what a run may not do: fuzz/whole_run.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/whole_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return kalmur::fuzzing::fuzz_whole_run(kalmur::kalmur_program(), data, size);
}
