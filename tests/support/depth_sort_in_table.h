// The depth sort the long way: the table itself shifted up at every
// insertion, each place found by the halving search and the walks probing
// the table. The tests hold the run's sort to it, probe for probe.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/numbers.h"
#include "base/point_table.h"
#include "base/progress.h"

namespace kalmur::testing {

namespace in_table {

// Every position past the sorted part compares as nearer than any point,
// even one of depth 32767, so no point is ever placed beyond the sorted
// part and a probe out there never reads the table.
inline constexpr std::int32_t beyond_sorted_depth = 32768;

// One insertion into the order the table holds: the sorted count and the
// depth of the point going in.
struct TableInsertion {
  const PointTable& points;
  const Int16Arith& ints;
  std::int16_t sorted_count;
  std::int16_t depth;

  // Every entry of the sorted part is a point number from 1 to 15000, so
  // its depth is read without a subscript test.
  std::int32_t depth_at(std::int16_t position) const {
    if (position > sorted_count) return beyond_sorted_depth;
    return points.x.data()[points.draw_order[position]];
  }
};

inline std::int16_t half_rounded_to_even(std::int64_t value) {
  const std::int64_t half = value / 2;
  return static_cast<std::int16_t>(half + (value & half & 1));
}

// S / 2 rounded, halves to even, worked as (2 x S) x 0.25.
inline std::int16_t halved(const Int16Arith& ints, std::int16_t stride) {
  const std::int16_t doubled = ints.narrow(2 * static_cast<std::int64_t>(stride));
  if (doubled < 0) return round_to_int16(doubled * 0.25L);
  return half_rounded_to_even(doubled / 2);
}

// The halving search: probes from the middle with ever smaller strides. It
// may stop a few places off; the walks correct that.
inline std::int16_t search(const TableInsertion& insertion) {
  const Int16Arith& ints = insertion.ints;
  std::int16_t position = half_rounded_to_even(insertion.sorted_count);
  std::int16_t stride = position;
  while (true) {
    const std::int32_t probed = insertion.depth_at(position);
    if (insertion.depth == probed) return position;
    if (stride < 2) return position;  // S x 0.5 < 1
    stride = halved(ints, stride);
    if (insertion.depth > probed) {
      position = ints.add(position, stride);
      continue;
    }
    if (stride >= position) return position;
    position = ints.sub(position, stride);
  }
}

// Down past every deeper point, then up past every shallower one: the
// point ends after every shallower point, at a position not shallower.
inline std::int16_t walk(const TableInsertion& insertion, std::int16_t position) {
  const Int16Arith& ints = insertion.ints;
  while (position > 1 && insertion.depth < insertion.depth_at(position)) position = ints.sub(position, 1);
  while (position < point_capacity && insertion.depth > insertion.depth_at(position)) position = ints.inc(position);
  return position;
}

// Moves positions `position` to sorted_count + 1 one place up. The first
// move, of position sorted_count + 1 to sorted_count + 2, is the one that
// meets the end of the table; the rest move as one block. The walks never
// place a point beyond sorted_count + 1.
inline void make_room(Table<std::int16_t>& order, std::int16_t sorted_count, std::int16_t position) {
  const std::int64_t first = sorted_count + 1;
  order[first + 1] = order[first];
  std::int16_t* from = order.data() + position;
  std::memmove(from + 1, from, static_cast<std::size_t>(first - position) * sizeof(std::int16_t));
}

// Point `point` goes into the table; returns the new sorted count.
inline std::int16_t insert_point(PointTable& points, const Int16Arith& ints, std::int16_t sorted_count,
                          std::int16_t point) {
  const TableInsertion insertion{points, ints, sorted_count, points.x[point]};
  const std::int16_t position = walk(insertion, search(insertion));
  make_room(points.draw_order, sorted_count, position);
  points.draw_order[position] = point;
  return ints.inc(sorted_count);
}

}  // namespace in_table

inline std::int16_t sort_by_depth_in_table(PointTable& points, std::int16_t point_count, const Int16Arith& ints,
                                           Progress& progress) {
  // Points 1 and 2 start the order, compared even when they were not read.
  const bool swapped = points.x[1] > points.x[2];
  points.draw_order[1] = swapped ? 2 : 1;
  points.draw_order[2] = swapped ? 1 : 2;
  std::int16_t sorted_count = 2;
  for (std::int16_t point = 3; point <= point_count; point = ints.inc(point)) {
    progress.unit(point);
    sorted_count = in_table::insert_point(points, ints, sorted_count, point);
    progress.show_count(sorted_count);
  }
  return sorted_count;
}

}  // namespace kalmur::testing
