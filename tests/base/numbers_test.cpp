// The number rules: halves to even, range tests, single-precision stores,
// 16-bit arithmetic under both overflow rules, bounds-tested tables.
#include "base/numbers.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/support/test_run.h"

namespace kalmur {
namespace {

using testing::error_of;

TEST(RoundHalfEven, RoundsHalvesToTheEvenNeighbour) {
  struct Case { long double value; long double expected; };
  for (Case c : {Case{2.5L, 2}, {3.5L, 4}, {-2.5L, -2}, {-3.5L, -4}, {0.5L, 0}, {1.5L, 2},
                 {2.4999L, 2}, {2.5001L, 3}, {-0.5L, 0}, {12.5L, 12}, {13.5L, 14}}) {
    EXPECT_EQ(round_half_even(c.value), c.expected) << static_cast<double>(c.value);
  }
}

TEST(RoundToInt16, RangeTestsAfterRounding) {
  EXPECT_EQ(round_to_int16(32767.4L), 32767);
  EXPECT_EQ(round_to_int16(-32768.5L), -32768);  // halves to even stays in range
  EXPECT_EQ(error_of([] { round_to_int16(32767.5L); }), ErrorCode::Overflow);
  EXPECT_EQ(error_of([] { round_to_int16(-32769.0L); }), ErrorCode::Overflow);
  EXPECT_EQ(error_of([] { round_to_int16(1.0L / 0.0L); }), ErrorCode::Overflow);
  // Just inside and just outside the halves at either end.
  EXPECT_EQ(round_to_int16(std::nextafter(32767.5L, 0.0L)), 32767);
  EXPECT_EQ(round_to_int16(std::nextafter(-32768.5L, 0.0L)), -32768);
  EXPECT_EQ(error_of([] { round_to_int16(std::nextafter(-32768.5L, -1e9L)); }), ErrorCode::Overflow);
  EXPECT_EQ(error_of([] { round_to_int16(static_cast<long double>(NAN)); }), ErrorCode::Overflow);
}

// The stores round as round_half_even does, for values of every size:
// halves, near halves and values with many digits after the point.
TEST(RoundToInt32, RoundsAsRoundHalfEvenForAnyValue) {
  std::mt19937_64 random(5);
  for (int k = 0; k < 200000; ++k) {
    const int scale = static_cast<int>(random() % 40) - 8;
    const long double whole = static_cast<long double>(static_cast<std::int64_t>(random() % 2000001) - 1000000);
    const long double values[] = {std::ldexp(whole, scale), std::ldexp(whole, scale) + 0.5L,
                                  std::nextafter(std::ldexp(whole, scale) + 0.5L, 0.0L),
                                  std::ldexp(static_cast<long double>(static_cast<std::int64_t>(random())), -40)};
    for (long double value : values) {
      const long double expected = round_half_even(value);
      if (expected < INT32_MIN || expected > INT32_MAX) {
        ASSERT_EQ(error_of([&] { round_to_int32(value); }), ErrorCode::Overflow) << static_cast<double>(value);
      } else {
        ASSERT_EQ(round_to_int32(value), static_cast<std::int32_t>(expected)) << static_cast<double>(value);
      }
    }
  }
  for (long double far : {0x1p62L, -0x1p62L, 0x1p70L, -1e300L, static_cast<long double>(NAN)}) {
    EXPECT_EQ(error_of([&] { round_to_int32(far); }), ErrorCode::Overflow) << static_cast<double>(far);
  }
}

TEST(RoundToInt32, RangeTestsAfterRounding) {
  EXPECT_EQ(round_to_int32(2147483647.4L), INT32_MAX);
  EXPECT_EQ(round_to_int32(-2147483648.5L), INT32_MIN);
  EXPECT_EQ(error_of([] { round_to_int32(2147483647.5L); }), ErrorCode::Overflow);
}

TEST(RoundDown, GoesTowardsMinusInfinity) {
  EXPECT_EQ(round_down(2.9L), 2);
  EXPECT_EQ(round_down(-2.1L), -3);
}

TEST(ToSingle, StoresAndRangeTests) {
  EXPECT_EQ(to_single(0.1L), 0.1f);
  EXPECT_EQ(to_single(static_cast<long double>(FLT_MAX)), FLT_MAX);
  EXPECT_EQ(error_of([] { to_single(1e39L); }), ErrorCode::Overflow);
  EXPECT_EQ(error_of([] { to_single(-1e39L); }), ErrorCode::Overflow);
}

TEST(Int16Arith, TestsOrWrapsEveryOperation) {
  Int16Arith tested(Overflow::Test);
  Int16Arith wrapping(Overflow::Wrap);
  EXPECT_EQ(tested.add(32000, 767), 32767);
  EXPECT_EQ(tested.sub(-32678, 90), -32768);
  EXPECT_EQ(error_of([&] { tested.sub(-32679, 90); }), ErrorCode::Overflow);
  EXPECT_EQ(error_of([&] { tested.inc(32767); }), ErrorCode::Overflow);
  EXPECT_EQ(error_of([&] { tested.neg(-32768); }), ErrorCode::Overflow);
  EXPECT_EQ(error_of([&] { tested.narrow(40000); }), ErrorCode::Overflow);
  EXPECT_EQ(wrapping.sub(-32679, 90), 32767);
  EXPECT_EQ(wrapping.inc(32767), -32768);
  EXPECT_EQ(wrapping.neg(-32768), -32768);
  EXPECT_EQ(wrapping.narrow(70000), 70000 - 65536);
}

TEST(Table, TestsEverySubscript) {
  Table<int> table(3);
  table[0] = 1;
  table[3] = 4;
  EXPECT_EQ(table[3], 4);
  EXPECT_EQ(error_of([&] { table[4]; }), ErrorCode::SubscriptOutOfRange);
  EXPECT_EQ(error_of([&] { table[-1]; }), ErrorCode::SubscriptOutOfRange);
  EXPECT_EQ(table.at_real(2.5L), 0);  // rounds to 2
}

// A run that reads a few hundred points writes on a page or two of each
// 15000-point table: the rest is never cleared, so it takes no memory, and
// a copy is as blank where its original was never written.
TEST(Table, OnlyThePagesWrittenTakeMemory) {
  Table<std::int16_t> table(15000, TableMemory::OwnPages);
  table[0] = 1;
  table[15000] = 2;
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<std::uintptr_t>(table.data()) / page * page;
  const auto end = reinterpret_cast<std::uintptr_t>(table.data() + 15001);
  std::vector<unsigned char> resident((end - first + page - 1) / page);
  ASSERT_EQ(::mincore(reinterpret_cast<void*>(first), end - first, resident.data()), 0);
  int pages_in_memory = 0;
  for (unsigned char flags : resident) pages_in_memory += flags & 1;
  EXPECT_LE(pages_in_memory, 2) << "of " << resident.size();

  const Table<std::int16_t> copy = table;
  for (int n = 1; n < 15000; ++n) ASSERT_EQ(copy[n], 0) << n;
  EXPECT_EQ(copy[0], 1);
  EXPECT_EQ(copy[15000], 2);
}

// A table blanked reads 0 everywhere, as a new one does, and takes
// writes again; one of its own pages keeps none of them in memory.
TEST(Table, BlankedIsAsNewAndItsOwnPagesGoBack) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const auto pages_in_memory = [page](const Table<std::int16_t>& table) {
    const auto first = reinterpret_cast<std::uintptr_t>(table.data()) / page * page;
    const auto end = reinterpret_cast<std::uintptr_t>(table.data() + table.upper_bound() + 1);
    std::vector<unsigned char> resident((end - first + page - 1) / page);
    if (::mincore(reinterpret_cast<void*>(first), end - first, resident.data()) != 0) return -1;
    int count = 0;
    for (unsigned char flags : resident) count += flags & 1;
    return count;
  };
  for (const TableMemory memory : {TableMemory::Heap, TableMemory::OwnPages}) {
    SCOPED_TRACE(memory == TableMemory::Heap ? "heap" : "own pages");
    Table<std::int16_t> table(15000, memory);
    for (int n = 0; n <= 15000; ++n) table[n] = static_cast<std::int16_t>(n | 1);
    table.blank();
    if (memory == TableMemory::OwnPages) {
      EXPECT_EQ(pages_in_memory(table), 0);
    }
    for (int n = 0; n <= 15000; ++n) ASSERT_EQ(table[n], 0) << n;
    table[7] = 3;
    EXPECT_EQ(table[7], 3);
    EXPECT_EQ(table[8], 0);
  }
}

}  // namespace
}  // namespace kalmur
