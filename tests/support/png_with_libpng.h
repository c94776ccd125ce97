// The same PNG as write_png the long way, through libpng, a row at a time
// and a chunk at a time: what write_png is held to, in the tests and the
// benchmarks.
#pragma once

#include "platform/files/screen_file.h"

namespace kalmur {

void write_png_with_libpng(const Screen& screen, const ByteSink& sink);

}  // namespace kalmur
