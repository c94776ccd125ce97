// The screen's PNG the long way, through libpng with the writer's settings,
// a row at a time and a chunk at a time: what write_png's chunks and size
// are held to in the tests, and what the benchmarks time it against.
#pragma once

#include "platform/files/screen_file.h"

namespace kalmur {

void write_png_with_libpng(const Screen& screen, const ByteSink& sink, const PngExtras& extras = {});

}  // namespace kalmur
