// The depth sort: an insertion sort of the points, in file order, into the
// draw order, each place found by a halving search and made exact by short
// walks down and up, as if the table were shifted at every insertion; the
// sort finds the same places from counts of depths and lays the order out
// once, at the end.
#include "order/depth_sort.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace kalmur {

namespace {

// value / 2 rounded to the nearest, halves to even, in whole numbers: 3
// gives 2, 5 gives 2, 7 gives 4. `value` is not negative. The search
// halves some 200000 times a run.
int half_rounded_to_even(int value) {
  const int half = value >> 1;
  return half + (value & half & 1);
}

// The halving search probes from the middle of the sorted part with ever
// smaller strides, S / 2 rounded halves to even, and may stop a few places
// off; a walk down past every deeper point, then up past every shallower
// one, puts the point after every shallower point. For a sorted part in
// non-decreasing depth, as it is after every insertion, positions 1 to `shallower` hold points
// shallower than the one going in, positions up to `not_deeper` points as
// deep, and past them lie deeper points and then the end of the sorted
// part, which compares as deeper too. So two counts tell what every probe
// finds. The strides depend on the sorted count alone and the positions
// stay far inside 16 bits; the step up or down is chosen without a branch,
// as the probes go either way about equally often.
//
// Without a point as deep, the walks leave the point right after the
// shallower ones wherever the search stopped; only where it joins points
// of its own depth does the search decide among them.
//
// A probe has found its place when it lies past the shallower points and
// not past the points as deep: one unsigned comparison, the positions
// before the window wrapping round to beyond it.
std::int16_t counted_position(std::int16_t sorted_count, int shallower, int not_deeper) {
  if (not_deeper == shallower) return static_cast<std::int16_t>(shallower + 1);
  const auto window = static_cast<unsigned>(not_deeper - shallower);
  int position = half_rounded_to_even(sorted_count);
  int stride = position;
  while (static_cast<unsigned>(position - shallower - 1) >= window && stride >= 2) {
    stride = half_rounded_to_even(stride);
    const bool down = position > not_deeper;
    if (down && stride >= position) break;
    position += down ? -stride : stride;
  }
  if (position > not_deeper) position = std::max(not_deeper, 1);
  if (position <= shallower) position = std::min(shallower + 1, point_capacity);
  return static_cast<std::int16_t>(position);
}

// Points 1 and 2 start the order, compared even when they were not read.
void seed(PointTable& points) {
  const bool swapped = points.x[1] > points.x[2];
  points.draw_order[1] = swapped ? 2 : 1;
  points.draw_order[2] = swapped ? 1 : 2;
}

// How many sorted points lie at each depth, over the span of depths the
// points have, and how many lie shallower than a depth: the partial sums
// for that are kept as a binary indexed tree, so a count and an addition
// each take one short step per set bit of the depth's place in the span.
// Every count stays below 15000, so 16 bits hold it.
class DepthCounts {
 public:
  DepthCounts(std::int16_t shallowest, std::int16_t deepest)
      : shallowest_(shallowest),
        at_depth_(static_cast<std::size_t>(deepest - shallowest) + 1),
        sums_(at_depth_.size() + 1) {}

  void add(std::int16_t depth) {
    const std::size_t index = index_of(depth);
    ++at_depth_[index];
    for (std::size_t node = index + 1; node < sums_.size(); node += node & (~node + 1)) {
      sums_[node] = static_cast<std::uint16_t>(sums_[node] + 1);
    }
  }

  int shallower_than(std::int16_t depth) const {
    int count = 0;
    for (std::size_t node = index_of(depth); node > 0; node &= node - 1) count += sums_[node];
    return count;
  }

  int as_deep_as(std::int16_t depth) const { return at_depth_[index_of(depth)]; }

  // The points shallower than each depth of the span, in one pass: where
  // each depth's run starts in the finished order, less one.
  std::vector<std::uint16_t> run_starts() const {
    std::vector<std::uint16_t> starts(at_depth_.size());
    std::uint16_t shallower = 0;
    for (std::size_t index = 0; index < at_depth_.size(); ++index) {
      starts[index] = shallower;
      shallower = static_cast<std::uint16_t>(shallower + at_depth_[index]);
    }
    return starts;
  }

  std::size_t index_of(std::int16_t depth) const { return static_cast<std::size_t>(depth - shallowest_); }

 private:
  std::int16_t shallowest_;
  std::vector<std::uint16_t> at_depth_;  // by depth, from the shallowest
  std::vector<std::uint16_t> sums_;      // the tree, by place in the span from 1
};

// Where a point went in: its depth, and how many points as deep stood
// before it in the sorted part then.
struct Placement {
  std::int16_t point;
  std::int16_t depth;
  std::int16_t after_as_deep;
};

// The k-th free place, from 1, of a run of up to 64 places whose taken
// ones are marked in a word, taken; its place in the run, from 0.
int take_in_short_run(std::uint64_t& taken, int k) {
  std::uint64_t free = ~taken;
  for (int passed = 1; passed < k; ++passed) free &= free - 1;
  const int place = std::countr_zero(free);
  taken |= std::uint64_t{1} << place;
  return place;
}

// The free places of the longer runs of equal depth in the finished order,
// each run counted by its own binary indexed tree over its stretch of one
// array, so that the k-th free place of a run is found, and taken, in one
// pass down its tree.
class FreePlaces {
 public:
  explicit FreePlaces(std::size_t count) : count_(count) {}

  // The run of `length` places after place `start`. The array is made
  // with the first long run: most patterns have none.
  void open_run(int start, int length) {
    if (sums_.empty()) sums_.resize(count_ + 1);
    for (int i = 1; i <= length; ++i) sums_[static_cast<std::size_t>(start + i)] = i & -i;
  }

  // Every node on the way down that covers the place found loses one.
  int take(int start, int length, int k) {
    int place = 0;
    for (int step = static_cast<int>(std::bit_floor(static_cast<unsigned>(length))); step > 0; step >>= 1) {
      const int node = place + step;
      if (node > length) continue;
      int& sum = sums_[static_cast<std::size_t>(start + node)];
      if (sum < k) {
        place = node;
        k -= sum;
      } else {
        --sum;
      }
    }
    return start + place + 1;
  }

 private:
  std::size_t count_;
  std::vector<int> sums_;
};

// The order the insertions build. Points of different depths stand in the
// order of their depths, so only each run of equal depth needs working
// out, from its last point back: the last point to go in stands where it
// went in, and each earlier one at the free place its own count of points
// before it reaches once the later points' places are skipped. The table
// then holds the sorted positions, and after them the sentinel's number
// that the table's own shifts would have moved up.
void write_out(const std::vector<Placement>& placements, const DepthCounts& counts, PointTable& points) {
  constexpr int longest_short_run = 64;
  const std::vector<std::uint16_t> starts = counts.run_starts();
  std::vector<std::uint64_t> taken_in_short_run(starts.size());
  FreePlaces free_places(placements.size());
  std::vector<bool> opened(starts.size());
  std::int16_t* order = points.draw_order.data();
  for (auto placement = placements.rbegin(); placement != placements.rend(); ++placement) {
    const std::size_t index = counts.index_of(placement->depth);
    const int length = counts.as_deep_as(placement->depth);
    if (length <= longest_short_run) {
      const int place = take_in_short_run(taken_in_short_run[index], placement->after_as_deep + 1);
      order[starts[index] + 1 + place] = placement->point;
      continue;
    }
    if (!opened[index]) {
      free_places.open_run(starts[index], length);
      opened[index] = true;
    }
    order[free_places.take(starts[index], length, placement->after_as_deep + 1)] = placement->point;
  }
  points.draw_order[static_cast<std::int64_t>(placements.size()) + 1] = point_capacity;
}

// The span of depths of points 1 to `point_count`, which includes both
// seeds.
std::pair<std::int16_t, std::int16_t> depth_span(const PointTable& points, std::int16_t point_count) {
  const std::int16_t* first = points.x.data() + 1;
  const auto [shallowest, deepest] = std::minmax_element(first, first + std::min<int>(point_count, point_capacity));
  return {*shallowest, *deepest};
}

}  // namespace

std::int16_t sort_by_depth(PointTable& points, std::int16_t point_count, const Int16Arith& ints,
                           Progress& progress) {
  seed(points);
  if (point_count < 3) return 2;
  const auto [shallowest, deepest] = depth_span(points, point_count);
  DepthCounts counts(shallowest, deepest);
  std::vector<Placement> placements;
  placements.reserve(static_cast<std::size_t>(point_count));
  // The seeds go in as two placements: the second after the first, which
  // it counts when they are as deep.
  for (std::int16_t position : {1, 2}) {
    const std::int16_t point = points.draw_order[position];
    const std::int16_t depth = points.x[point];
    placements.push_back({point, depth, static_cast<std::int16_t>(position - 1 - counts.shallower_than(depth))});
    counts.add(depth);
  }
  std::int16_t sorted_count = 2;
  for (std::int16_t point = 3; point <= point_count; point = ints.inc(point)) {
    progress.unit(point);
    const std::int16_t depth = points.x[point];
    const int shallower = counts.shallower_than(depth);
    const std::int16_t position = counted_position(sorted_count, shallower, shallower + counts.as_deep_as(depth));
    if (sorted_count + 2 > point_capacity) {
      // The table's shift for this point would meet its end.
      write_out(placements, counts, points);
      points.draw_order[sorted_count + 2] = point_capacity;
    }
    counts.add(depth);
    placements.push_back({point, depth, static_cast<std::int16_t>(position - 1 - shallower)});
    sorted_count = ints.inc(sorted_count);
    progress.show_count(sorted_count);
  }
  write_out(placements, counts, points);
  return sorted_count;
}

}  // namespace kalmur
