// The depth sort: an insertion sort of the points, in file order, into the
// draw order, each place found by a halving search and made exact by short
// walks down and up. The run sorts into an order with room on both sides;
// the sort that shifts the table itself is kept as the long way.
#include "order/depth_sort.h"

#include <cstring>
#include <vector>

namespace kalmur {

namespace {

// Every position past the sorted part compares as nearer than any point,
// even one of depth 32767, so no point is ever placed beyond the sorted
// part and a probe out there never reads the table.
constexpr std::int32_t beyond_sorted_depth = 32768;

// The draw order as the table holds it.
struct TableOrder {
  const Table<std::int16_t>& order;
  std::int16_t at(std::int16_t position) const { return order[position]; }
};

// The draw order while the sort fills it, with room on both sides of the
// sorted part: an insertion moves the entries on the shorter side of its
// position, half as many on average as the table's shift up, which moves
// every entry after it. The table gets the order when the sort ends.
class TwoSidedOrder {
 public:
  explicit TwoSidedOrder(int capacity)
      : entries_(2 * static_cast<std::size_t>(capacity) + 2), first_(static_cast<std::size_t>(capacity) + 1) {}

  std::int16_t at(std::int16_t position) const { return entries_[first_ + static_cast<std::size_t>(position) - 1]; }

  // Position 1 to count + 1 of an order of `count` entries.
  void insert(std::int16_t position, std::int16_t point, std::int16_t count) {
    const auto before = static_cast<std::size_t>(position) - 1;
    const auto after = static_cast<std::size_t>(count) - before;
    std::int16_t* start = entries_.data() + first_;
    if (before < after) {
      std::memmove(start - 1, start, before * sizeof(std::int16_t));
      --first_;
    } else {
      std::memmove(start + before + 1, start + before, after * sizeof(std::int16_t));
    }
    entries_[first_ + before] = point;
  }

  // Positions 1 to `count` into the table.
  void copy_to(Table<std::int16_t>& order, std::int16_t count) const {
    std::memcpy(order.data() + 1, entries_.data() + first_, static_cast<std::size_t>(count) * sizeof(std::int16_t));
  }

 private:
  std::vector<std::int16_t> entries_;
  std::size_t first_;
};

// One insertion: the sorted count and the depth of the point going in.
template <class Order>
struct Insertion {
  const PointTable& points;
  const Order& order;
  const Int16Arith& ints;
  std::int16_t sorted_count;
  std::int16_t depth;

  // Every entry of the sorted part is a point number from 1 to 15000, so
  // its depth is read without a subscript test.
  std::int32_t depth_at(std::int16_t position) const {
    if (position > sorted_count) return beyond_sorted_depth;
    return points.x.data()[order.at(position)];
  }
};

// value / 2 rounded to the nearest, halves to even, in whole numbers: 3
// gives 2, 5 gives 2, 7 gives 4. `value` is not negative. The search
// halves some 200000 times a run.
std::int16_t half_rounded_to_even(std::int64_t value) {
  const std::int64_t half = value / 2;
  return static_cast<std::int16_t>(half + (value % 2 != 0 && half % 2 != 0));
}

// S / 2 rounded, halves to even, worked as (2 x S) x 0.25.
std::int16_t halved(const Int16Arith& ints, std::int16_t stride) {
  const std::int16_t doubled = ints.narrow(2 * static_cast<std::int64_t>(stride));
  if (doubled < 0) return round_to_int16(doubled * 0.25L);
  return half_rounded_to_even(doubled / 2);
}

// The halving search: probes from the middle with ever smaller strides. It
// may stop a few places off; the walks correct that.
template <class Order>
std::int16_t search(const Insertion<Order>& insertion) {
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
template <class Order>
std::int16_t walk(const Insertion<Order>& insertion, std::int16_t position) {
  const Int16Arith& ints = insertion.ints;
  while (position > 1 && insertion.depth < insertion.depth_at(position)) position = ints.sub(position, 1);
  while (position < point_capacity && insertion.depth > insertion.depth_at(position)) position = ints.inc(position);
  return position;
}

// Moves positions `position` to sorted_count + 1 one place up. The first
// move, of position sorted_count + 1 to sorted_count + 2, is the one that
// meets the end of the table; the rest move as one block. The walks never
// place a point beyond sorted_count + 1.
void make_room(Table<std::int16_t>& order, std::int16_t sorted_count, std::int16_t position) {
  const std::int64_t first = sorted_count + 1;
  order[first + 1] = order[first];
  std::int16_t* from = order.data() + position;
  std::memmove(from + 1, from, static_cast<std::size_t>(first - position) * sizeof(std::int16_t));
}

// Point `point` goes into the table; returns the new sorted count.
std::int16_t insert_point(PointTable& points, const Int16Arith& ints, std::int16_t sorted_count,
                          std::int16_t point) {
  const TableOrder order{points.draw_order};
  const Insertion<TableOrder> insertion{points, order, ints, sorted_count, points.x[point]};
  const std::int16_t position = walk(insertion, search(insertion));
  make_room(points.draw_order, sorted_count, position);
  points.draw_order[position] = point;
  return ints.inc(sorted_count);
}

// Points 1 and 2 start the order, compared even when they were not read.
void seed(PointTable& points) {
  const bool swapped = points.x[1] > points.x[2];
  points.draw_order[1] = swapped ? 2 : 1;
  points.draw_order[2] = swapped ? 1 : 2;
}

// The order into the table as the table's own shifts leave it: the sorted
// positions, and after them the sentinel's number that every insertion
// moved one place up.
void write_out(const TwoSidedOrder& order, PointTable& points, std::int16_t sorted_count, bool inserted) {
  order.copy_to(points.draw_order, sorted_count);
  if (inserted) points.draw_order[sorted_count + 1] = point_capacity;
}

}  // namespace

std::int16_t sort_by_depth(PointTable& points, std::int16_t point_count, const Int16Arith& ints,
                           Progress& progress) {
  seed(points);
  TwoSidedOrder order(point_capacity);
  order.insert(1, points.draw_order[1], 0);
  order.insert(2, points.draw_order[2], 1);
  std::int16_t sorted_count = 2;
  for (std::int16_t point = 3; point <= point_count; point = ints.inc(point)) {
    progress.unit(point);
    const Insertion<TwoSidedOrder> insertion{points, order, ints, sorted_count, points.x[point]};
    const std::int16_t position = walk(insertion, search(insertion));
    if (sorted_count + 2 > point_capacity) {
      // The table's shift for this point would meet its end.
      write_out(order, points, sorted_count, true);
      points.draw_order[sorted_count + 2] = point_capacity;
    }
    order.insert(position, point, sorted_count);
    sorted_count = ints.inc(sorted_count);
    progress.show_count(sorted_count);
  }
  write_out(order, points, sorted_count, point_count >= 3);
  return sorted_count;
}

std::int16_t sort_by_depth_in_table(PointTable& points, std::int16_t point_count, const Int16Arith& ints,
                                    Progress& progress) {
  seed(points);
  std::int16_t sorted_count = 2;
  for (std::int16_t point = 3; point <= point_count; point = ints.inc(point)) {
    progress.unit(point);
    sorted_count = insert_point(points, ints, sorted_count, point);
    progress.show_count(sorted_count);
  }
  return sorted_count;
}

}  // namespace kalmur
