// The point table: five parallel arrays of 16-bit integers, indexed 0 to
// the point capacity (15000). Entry 15000 is the depth sentinel.
#pragma once

#include <cstdint>

#include "base/numbers.h"

namespace kalmur {

constexpr int point_capacity = 15000;
constexpr std::int16_t sentinel_depth = 32767;

struct PointTable {
  Table<std::int16_t> x{point_capacity, TableMemory::OwnPages};             // depth after the view tilt
  Table<std::int16_t> y{point_capacity, TableMemory::OwnPages};             // to the right on the screen
  Table<std::int16_t> z{point_capacity, TableMemory::OwnPages};             // up the screen after the tilt
  Table<std::int16_t> draw_order{point_capacity, TableMemory::OwnPages};    // positions, once sorted
  Table<std::int16_t> radius{point_capacity, TableMemory::OwnPages};
};

}  // namespace kalmur
