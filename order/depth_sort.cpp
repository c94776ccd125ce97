// The depth sort: an insertion sort of the points, in file order, into the
// draw order, each place found by a halving search and made exact by short
// walks down and up.
#include "order/depth_sort.h"

#include <cstring>

namespace kalmur {

namespace {

// Every position past the sorted part compares as nearer than any point,
// even one of depth 32767, so no point is ever placed beyond the sorted
// part and a probe out there never reads the table.
constexpr std::int32_t beyond_sorted_depth = 32768;

// One insertion: the sorted count and the depth of the point going in.
struct Insertion {
  const RunState& state;
  std::int16_t sorted_count;
  std::int16_t depth;

  std::int32_t depth_at(std::int16_t position) const {
    if (position > sorted_count) return beyond_sorted_depth;
    return state.points.x[state.points.draw_order[position]];
  }
};

// S / 2 rounded, halves to even, worked as (2 x S) x 0.25: 3 gives 2, 5 gives 2.
std::int16_t halved(const RunState& state, std::int16_t step) {
  return round_to_int16(state.ints.narrow(2 * static_cast<std::int64_t>(step)) * 0.25L);
}

// The halving search: probes from the middle with ever smaller steps. It
// may stop a few places off; the walks correct that.
std::int16_t search(const Insertion& insertion) {
  const RunState& state = insertion.state;
  state.step();
  std::int16_t position = round_to_int16(insertion.sorted_count / 2.0L);
  state.step();
  std::int16_t step = position;
  while (true) {
    state.step();
    std::int32_t probed = insertion.depth_at(position);
    if (insertion.depth == probed) return position;
    state.step();
    if (step * 0.5L < 1) return position;
    state.step();
    step = halved(state, step);
    state.step();
    if (insertion.depth > probed) {
      position = state.ints.add(position, step);
      continue;
    }
    if (step >= position) return position;
    state.step();
    position = state.ints.sub(position, step);
  }
}

// Down past every deeper point, then up past every shallower one: the
// point ends after every shallower point, at a position not shallower.
std::int16_t walk(const Insertion& insertion, std::int16_t position) {
  const RunState& state = insertion.state;
  while (state.step(), position > 1 && insertion.depth < insertion.depth_at(position)) {
    state.step();
    position = state.ints.sub(position, 1);
  }
  while (state.step(), position < state.settings.point_capacity && insertion.depth > insertion.depth_at(position)) {
    state.step();
    position = state.ints.inc(position);
  }
  return position;
}

// Moves positions `position` to sorted_count + 1 one place up. The first
// move, of position sorted_count + 1 to sorted_count + 2, is the one that
// meets the end of the table; the rest move as one block.
void make_room(RunState& state, std::int16_t sorted_count, std::int16_t position) {
  Table<std::int16_t>& order = state.points.draw_order;
  std::int64_t first = sorted_count + 1;
  state.step();
  if (position > first) return;
  order[first + 1] = order[first];
  std::int16_t* from = order.data() + position;
  std::memmove(from + 1, from, static_cast<std::size_t>(first - position) * sizeof(std::int16_t));
}

void insert_point(RunState& state, std::int16_t point) {
  state.at(point);
  state.step();
  Insertion insertion{state, state.sorted_count, state.points.x[point]};
  std::int16_t position = walk(insertion, search(insertion));
  make_room(state, state.sorted_count, position);
  state.step();
  state.points.draw_order[position] = point;
  state.step();
  state.sorted_count = state.ints.inc(state.sorted_count);
  state.step();
  state.console.locate(2, 22);
  state.step();
  state.console.print_integer(state.sorted_count);
  state.console.present();
}

// Points 1 and 2 start the order, compared even when they were not read.
void seed(RunState& state) {
  PointTable& points = state.points;
  state.step();
  state.sorted_count = 2;
  state.step();
  bool swapped = points.x[1] > points.x[2];
  state.step();
  points.draw_order[1] = swapped ? 2 : 1;
  state.step();
  points.draw_order[2] = swapped ? 1 : 2;
}

}  // namespace

void sort_by_depth(RunState& state) {
  state.step();
  state.console.locate(2, 1);
  state.step();
  state.console.print("Sorting data point:");
  seed(state);
  state.step();
  std::int16_t point_count = state.ints.sub(state.next_point_number, 1);
  for (std::int16_t point = 3; state.step(), point <= point_count; point = state.ints.inc(point)) {
    insert_point(state, point);
  }
}

}  // namespace kalmur
