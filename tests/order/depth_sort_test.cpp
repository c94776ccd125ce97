// The depth sort: a permutation in non-decreasing depth for every kind of
// input, the exact order among equal depths, the progress row, and the
// 15000-point failure.
#include "order/depth_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/system/break_request.h"
#include "driver/main_sequence.h"
#include "tests/support/depth_sort_in_table.h"
#include "tests/support/test_run.h"

namespace kalmur {
namespace {

using testing::error_of;
using testing::sort_by_depth_in_table;
using testing::TestRun;

// Points as the reader leaves them: depths of points 1 to n, draw-order
// slots at the sentinel, the count read.
void load_points(RunState& state, const std::vector<std::int16_t>& depths) {
  std::int16_t n = 0;
  for (std::int16_t depth : depths) {
    ++n;
    state.points.x[n] = depth;
    state.points.draw_order[n] = point_capacity;
  }
  state.reading.point_count = n;
}

std::vector<std::int16_t> draw_order(const RunState& state, int count) {
  std::vector<std::int16_t> order;
  for (int position = 1; position <= count; ++position) order.push_back(state.points.draw_order[position]);
  return order;
}

void expect_sorted_permutation(const RunState& state, int n, const char* what) {
  ASSERT_EQ(state.sorted_count, n) << what;
  std::vector<std::int16_t> order = draw_order(state, n);
  std::vector<std::int16_t> numbers = order;
  std::sort(numbers.begin(), numbers.end());
  for (int number = 1; number <= n; ++number) ASSERT_EQ(numbers[number - 1], number) << what << " n=" << n;
  for (int position = 1; position < n; ++position) {
    ASSERT_LE(state.points.x[order[position - 1]], state.points.x[order[position]])
        << what << " n=" << n << " position " << position;
  }
  EXPECT_EQ(state.points.draw_order[n + 1], point_capacity) << what << " n=" << n;
}

enum class Shape { Random, Rising, Falling, AllEqual, FewValues, Narrow, DeepestLast, Extremes };

std::vector<std::int16_t> depths_of(Shape shape, int n, std::mt19937& random) {
  std::uniform_int_distribution<int> any(-20000, 20000);
  std::uniform_int_distribution<int> few(-2, 2);
  std::uniform_int_distribution<int> narrow(-60, 60);  // as a pattern's points: many share a depth
  std::vector<std::int16_t> depths;
  for (int k = 0; k < n; ++k) {
    int depth = 0;
    switch (shape) {
      case Shape::Random: depth = any(random); break;
      case Shape::Rising: depth = k * 3 - 1000; break;
      case Shape::Falling: depth = 1000 - k * 3; break;
      case Shape::AllEqual: depth = 7; break;
      case Shape::FewValues: depth = few(random) * 1000; break;
      case Shape::Narrow: depth = narrow(random); break;
      case Shape::DeepestLast: depth = k + 1 == n ? 30000 : any(random); break;
      case Shape::Extremes: depth = k % 3 == 0 ? 32767 : (k % 3 == 1 ? -32768 : any(random)); break;
    }
    depths.push_back(static_cast<std::int16_t>(depth));
  }
  return depths;
}

// 172, 343 and 344 are counts where the last search runs more than one
// place past the sorted part.
TEST(DepthSort, LeavesEveryPointOnceInNonDecreasingDepth) {
  std::mt19937 random(20261212);
  struct Case { Shape shape; const char* name; };
  const Case cases[] = {{Shape::Random, "random"},         {Shape::Rising, "rising"},
                        {Shape::Falling, "falling"},       {Shape::AllEqual, "all equal"},
                        {Shape::FewValues, "few values"},  {Shape::Narrow, "narrow"},
                        {Shape::DeepestLast, "deepest last"}, {Shape::Extremes, "extremes"}};
  for (const Case& c : cases) {
    for (int n : {3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 17, 37, 100, 171, 172, 173, 343, 344, 345, 1000, 1369, 4000}) {
      TestRun run;
      load_points(run.state, depths_of(c.shape, n, random));
      sort_points(run.state);
      expect_sorted_permutation(run.state, n, c.name);
    }
  }
}

// What a sort tells its progress, in order.
struct TellingProgress : Unwatched {
  std::vector<std::int64_t> told;
  void unit(std::int64_t count) override { told.push_back(count); }
  void show_count(std::int16_t count) override { told.push_back(-count); }
};

struct SortEnd {
  std::optional<ErrorCode> error;
  std::int16_t sorted_count = 0;
  std::vector<std::int16_t> table;  // the whole draw order, positions 0 to 15000
  std::vector<std::int64_t> told;
};

template <class Sort>
SortEnd sort_with(Sort sort, const std::vector<std::int16_t>& depths) {
  TestRun run;
  load_points(run.state, depths);
  SortEnd end;
  TellingProgress progress;
  end.error = error_of([&] {
    end.sorted_count = sort(run.state.points, run.state.reading.point_count, run.state.ints, progress);
  });
  end.table.assign(run.state.points.draw_order.data(), run.state.points.draw_order.data() + point_capacity + 1);
  end.told = progress.told;
  return end;
}

// The sort by counts against the table shifted in place, the long way:
// the same table, count and progress, failure included, for every shape of
// input and counts that start, end or cross a run of equal depths anywhere.
TEST(DepthSort, SortByCountsSortsAsTheTableShiftedInPlace) {
  std::mt19937 random(1212);
  std::uniform_int_distribution<int> any_count(3, 2000);
  for (Shape shape : {Shape::Random, Shape::Rising, Shape::Falling, Shape::AllEqual, Shape::FewValues,
                      Shape::Narrow, Shape::DeepestLast, Shape::Extremes}) {
    std::vector<int> counts = {0, 1, 2, 3, 4, 5, 172, 343, 344, 600, 3000, 14999, 15000};
    for (int k = 0; k < 8; ++k) counts.push_back(any_count(random));
    for (int n : counts) {
      const std::vector<std::int16_t> depths = depths_of(shape, n, random);
      const SortEnd in_table = sort_with(sort_by_depth_in_table, depths);
      const SortEnd by_counts = sort_with(sort_by_depth, depths);
      SCOPED_TRACE("shape " + std::to_string(static_cast<int>(shape)) + ", n=" + std::to_string(n));
      EXPECT_EQ(by_counts.error, in_table.error);
      EXPECT_EQ(by_counts.sorted_count, in_table.sorted_count);
      EXPECT_TRUE(by_counts.table == in_table.table);
      EXPECT_TRUE(by_counts.told == in_table.told);
    }
  }
}

// A point exactly as deep as the sentinel still lands inside the sorted
// part, and before an earlier point of the same depth.
TEST(DepthSort, PointsOfTheSentinelsDepth) {
  for (int n : {3, 4, 172, 343, 344}) {
    for (bool second_too : {false, true}) {
      std::vector<std::int16_t> depths(static_cast<std::size_t>(n), 0);
      depths.back() = 32767;
      if (second_too) depths[1] = 32767;
      TestRun run;
      load_points(run.state, depths);
      sort_points(run.state);
      expect_sorted_permutation(run.state, n, "sentinel depth");
      std::vector<std::int16_t> order = draw_order(run.state, n);
      if (second_too) {
        EXPECT_EQ(order[n - 2], n) << "n=" << n;
        EXPECT_EQ(order[n - 1], 2) << "n=" << n;
      } else {
        EXPECT_EQ(order[n - 1], n) << "n=" << n;
      }
    }
  }
}

// Worked by hand from the steps (position: point, depth in brackets):
//  seed             1(1) 2(2)
//  3 (2): probe 1 at step 1 stops; walk up to 2       -> 1 3 2
//  4 (2): probe 2 (N/2 = 1.5 -> 2) equal              -> 1 4 3 2
//  5 (1): probe 2 deeper, step 2 -> 1, probe 1 equal  -> 5 1 4 3 2
//  6 (3): probe 2 (2.5 -> 2) shallower, step 1, probe 3 shallower, stop;
//         walk up past 3 and 2 to position 6          -> 5 1 4 3 2 6
//  7 (2): probe 3 equal                               -> 5 1 7 4 3 2 6
//  8 (2): probe 4 (3.5 -> 4) equal                    -> 5 1 7 8 4 3 2 6
//  9 (1): probe 4 deeper, step 2, probe 2 equal       -> 5 9 1 7 8 4 3 2 6
// 10 (3): probe 4 (4.5 -> 4), step 2 -> probe 6, step 1 -> probe 7, stop;
//         walk up to the first point of depth 3       -> 5 9 1 7 8 4 3 2 10 6
// 11 (3): probe 5, step 5 -> 2 (2.5 -> 2) -> probe 7, step 1 -> probe 8,
//         stop; walk up one place                     -> 5 9 1 7 8 4 3 2 11 10 6
// Equal depths are thus neither in file order nor reversed.
TEST(DepthSort, OrderAmongEqualDepthsFollowsTheSearch) {
  TestRun run;
  load_points(run.state, {1, 2, 2, 2, 1, 3, 2, 2, 1, 3, 3});
  sort_points(run.state);
  EXPECT_EQ(run.state.sorted_count, 11);
  EXPECT_EQ(draw_order(run.state, 12), (std::vector<std::int16_t>{5, 9, 1, 7, 8, 4, 3, 2, 11, 10, 6, point_capacity}));
}

TEST(DepthSort, SeedOfTwoPoints) {
  struct Case { std::vector<std::int16_t> depths; std::int16_t first, second; };
  for (const Case& c : {Case{{5, 3}, 2, 1}, {{3, 5}, 1, 2}, {{4, 4}, 1, 2}, {{1}, 2, 1}, {{-1}, 1, 2}, {{}, 1, 2}}) {
    TestRun run;
    load_points(run.state, c.depths);
    sort_points(run.state);
    EXPECT_EQ(run.state.sorted_count, 2);
    EXPECT_EQ(draw_order(run.state, 2), (std::vector<std::int16_t>{c.first, c.second}));
  }
}

std::string row_text(const Console& console, int row) {
  std::string text(console.text.row_text(row));
  return text.erase(text.find_last_not_of(' ') + 1);
}

// Row 2 counts the insertions from column 22 on (a blank for the sign
// first); the reading's row above stays as it was.
TEST(DepthSort, ProgressShowsTheSortedCount) {
  struct Case { int n; std::string row; };
  for (const Case& c : {Case{0, "Sorting data point:"}, {1, "Sorting data point:"},
                        {2, "Sorting data point:"}, {3, "Sorting data point:   3"}, {40, "Sorting data point:   40"}}) {
    TestRun run;
    run.console.text.print("Reading point number: 40");
    load_points(run.state, std::vector<std::int16_t>(static_cast<std::size_t>(std::max(c.n, 0)), 1));
    sort_points(run.state);
    EXPECT_EQ(row_text(run.console, 1), "Reading point number: 40");
    EXPECT_EQ(row_text(run.console, 2), c.row);
    EXPECT_EQ(row_text(run.console, 3), "");
    EXPECT_EQ(run.display.frames(), std::max(c.n - 2, 0)) << "n=" << c.n;
  }
}

// 15000 points leave no room for the last shift: the failure comes exactly
// when point 15000 goes in, whatever its depth.
TEST(DepthSort, FifteenThousandPointsFail) {
  for (std::int16_t last_depth : {-32768, 0, 32767}) {
    std::mt19937 random(7);
    std::vector<std::int16_t> depths = depths_of(Shape::Random, 15000, random);
    depths.back() = last_depth;
    TestRun run;
    load_points(run.state, depths);
    EXPECT_EQ(error_of([&] { sort_points(run.state); }), ErrorCode::SubscriptOutOfRange);
    EXPECT_EQ(run.state.place().count, 15000);
  }
}

TEST(DepthSort, FourteenThousandNineHundredNinetyNinePoints) {
  std::mt19937 random(11);
  TestRun run;
  load_points(run.state, depths_of(Shape::Random, 14999, random));
  sort_points(run.state);
  expect_sorted_permutation(run.state, 14999, "14999 points");
}

// kalmur looks for the break request at every point it sorts; kalmur1 sorts on.
TEST(DepthSort, BreakRequest) {
  struct Case { const Program& program; std::optional<ErrorCode> error; };
  for (const Case& c : {Case{kalmur_program(), ErrorCode::Break}, {kalmur1_program(), std::nullopt}}) {
    TestRun run(c.program);
    load_points(run.state, {3, 2, 1, 0});
    request_break();
    std::optional<ErrorCode> error = error_of([&] { sort_points(run.state); });
    clear_break_request();
    EXPECT_EQ(error, c.error) << c.program.profile.module_name;
  }
}

}  // namespace
}  // namespace kalmur
