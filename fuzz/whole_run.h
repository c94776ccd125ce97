// The whole-run fuzzers' one harness: each fuzzer runs one of the two
// programs whole on arbitrary bytes as the pattern file. A run may end in
// the stop report or in any error report; a crash, a sanitizer report, an
// exception other than a run failure, a break report nobody asked for or a
// draw order out of order is a fault.
//
// One program an execution: the two share nearly all their code, so a
// fuzzer running both on every input spent half its time on paths the
// first run had just covered. Each program's fuzzer follows its own
// coverage, from the same seeds, at twice the executions.
//
// Included once, by the fuzzer's only source: it defines the sanitizer's
// options.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/run_on_bytes.h"

namespace kalmur::fuzzing {

inline int fuzz_whole_run(const Program& program, const std::uint8_t* data, std::size_t size) {
  const RunEnd end = run_on_bytes(program, std::string(reinterpret_cast<const char*>(data), size));
  if (end.error == ErrorCode::Break) std::abort();
  if (!end.draw_order_sound) std::abort();
  if (end.exit_status != (end.error ? 1 : 0)) std::abort();
  return 0;
}

}  // namespace kalmur::fuzzing

// A whole run of a typical pattern frees well under a megabyte, so a
// quarantine of 16 MB still holds the blocks freed in the last dozen inputs
// or more and finds a use after any of those frees. With the default 256 MB
// each input's blocks came from memory long out of the cache or back from
// the kernel, some 7 % of the time. ASAN_OPTIONS in the environment
// override it.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
