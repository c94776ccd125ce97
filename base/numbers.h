// The number rules of the program, in one place:
//  - formulas are evaluated in long double (64-bit significand) and rounded
//    only when stored;
//  - stores to an integer round to nearest, halves to even, and fail with
//    "Overflow" outside the integer's range;
//  - stores to single precision fail with "Overflow" beyond its range;
//  - 16-bit sums, differences, increments, negations and narrowings are
//    range-tested in kalmur and wrap around in kalmur1 (Int16Arith);
//  - tables test every subscript ("Subscript out of range").
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "platform/system/blank_pages.h"
#include "platform/system/failure.h"

namespace kalmur {

// The stores below are inline: the drawing makes some three million of
// them a run.

// Nearest whole number, halves to even (2.5 gives 2, 3.5 gives 4). The
// program never leaves the default rounding mode, which rounds halves to
// even; rintl is nearbyintl without saving the floating-point state.
inline long double round_half_even(long double value) { return std::rintl(value); }

namespace detail {
// Every long double of magnitude 2^63 to 2^64 is a whole number, so adding
// 1.5 x 2^63 to a value of magnitude below 2^62 rounds it to a whole
// number, halves to even, and subtracting it again is exact: several times
// faster than the instruction rintl becomes. That needs sums kept to the
// long double's 64 bits, as the machine keeps them; an emulator may keep
// 53 (valgrind does), and there the rounding is left to rintl.
constexpr long double whole_number_shift = 0x1.8p63L;
constexpr long double shift_limit = 0x1p62L;

bool sums_keep_64_bits();
// Set before main; false (rintl) until then.
inline const bool long_double_sums_keep_64_bits = sums_keep_64_bits();

inline long double nearest_whole(long double value) {
  if (!long_double_sums_keep_64_bits) return round_half_even(value);
  return (value + whole_number_shift) - whole_number_shift;
}

// An integer's range starts at an even number and ends at an odd one, so
// halves to even round exactly the values from half below the first (to
// the first) up to, not including, half above the last into the range:
// one test before the rounding says whether it lands inside, and fails
// far values and values that are not a number alike.
template <class Int>
Int round_to(long double value) {
  static_assert(std::numeric_limits<Int>::min() % 2 == 0 && std::numeric_limits<Int>::max() % 2 != 0);
  static_assert(static_cast<long double>(std::numeric_limits<Int>::max()) < shift_limit);
  if (!(value >= static_cast<long double>(std::numeric_limits<Int>::min()) - 0.5L &&
        value < static_cast<long double>(std::numeric_limits<Int>::max()) + 0.5L)) {
    fail(ErrorCode::Overflow);
  }
  const long double rounded = nearest_whole(value);
  // Whole and within 32 bits, so a double holds it exactly; converting a
  // double needs no switch of the rounding mode, as a long double's would.
  return static_cast<Int>(static_cast<double>(rounded));
}
}  // namespace detail

// Stores of a real value into an integer: halves to even, range-tested.
inline std::int16_t round_to_int16(long double value) { return detail::round_to<std::int16_t>(value); }
inline std::int32_t round_to_int32(long double value) { return detail::round_to<std::int32_t>(value); }

// The integer-part operation: rounds down.
long double round_down(long double value);

// A store into single precision; "Overflow" when the value is beyond it.
inline float to_single(long double value) {
  const float stored = static_cast<float>(value);
  if (!std::isfinite(stored)) fail(ErrorCode::Overflow);
  return stored;
}

// Whether 16-bit integer arithmetic is range-tested or wraps around.
enum class Overflow { Test, Wrap };

// 16-bit integer arithmetic under one of the two overflow rules.
class Int16Arith {
 public:
  explicit Int16Arith(Overflow rule) : rule_(rule) {}

  std::int16_t narrow(std::int64_t value) const {
    if (value >= INT16_MIN && value <= INT16_MAX) return static_cast<std::int16_t>(value);
    if (rule_ == Overflow::Test) fail(ErrorCode::Overflow);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  }
  std::int16_t add(std::int64_t a, std::int64_t b) const { return narrow(a + b); }
  std::int16_t sub(std::int64_t a, std::int64_t b) const { return narrow(a - b); }
  std::int16_t neg(std::int64_t a) const { return narrow(-a); }
  std::int16_t inc(std::int64_t a) const { return narrow(a + 1); }
  Overflow rule() const { return rule_; }

 private:
  Overflow rule_;
};

// Where a table's elements are kept.
enum class TableMemory {
  Heap,      // cleared when the table is made: for tables a run fills whole
  OwnPages,  // blank pages of its own, each touched only when first written:
             // for the point tables, of which most runs fill a corner
};

// A table indexed 0 to its upper bound, every subscript tested, every
// element 0 at first.
template <class T>
class Table {
  static_assert(std::is_trivially_copyable_v<T>, "a table's elements are numbers, blank when all bits are 0");

 public:
  explicit Table(int upper_bound, TableMemory memory = TableMemory::Heap)
      : size_(static_cast<std::size_t>(upper_bound) + 1), items_(blank_items(size_, memory)) {}
  Table(const Table& other) : size_(other.size_), items_(blank_items(size_, other.memory())) {
    std::memcpy(items_.get(), other.items_.get(), size_ * sizeof(T));
  }
  Table& operator=(const Table& other) {
    if (this != &other) *this = Table(other);
    return *this;
  }
  Table(Table&&) noexcept = default;
  Table& operator=(Table&&) noexcept = default;

  T& operator[](std::int64_t index) { return items_[checked(index)]; }
  const T& operator[](std::int64_t index) const { return items_[checked(index)]; }
  // The subscript of a single-precision loop variable, rounded as any store.
  T& at_real(long double index) { return (*this)[round_to_int16(index)]; }
  const T& at_real(long double index) const { return (*this)[round_to_int16(index)]; }

  int upper_bound() const { return static_cast<int>(size_) - 1; }
  // Every element 0 again, as when the table was made; a table of its own
  // pages gives their memory back until they are written again.
  void blank() {
    if (memory() == TableMemory::OwnPages) {
      blank_pages_again(items_.get(), items_.get_deleter().own_page_bytes);
    } else {
      std::memset(static_cast<void*>(items_.get()), 0, size_ * sizeof(T));
    }
  }
  T* data() { return items_.get(); }
  const T* data() const { return items_.get(); }

 private:
  struct FreeMemory {
    std::size_t own_page_bytes;  // 0 for the heap
    void operator()(T* items) const {
      if (own_page_bytes == 0) {
        std::free(items);
      } else {
        release_blank_pages(items, own_page_bytes);
      }
    }
  };
  static std::unique_ptr<T[], FreeMemory> blank_items(std::size_t size, TableMemory memory) {
    const std::size_t bytes = size * sizeof(T);
    std::unique_ptr<T[], FreeMemory> items =
        memory == TableMemory::Heap
            ? std::unique_ptr<T[], FreeMemory>(static_cast<T*>(std::calloc(size, sizeof(T))), FreeMemory{0})
            : std::unique_ptr<T[], FreeMemory>(static_cast<T*>(blank_pages(bytes)), FreeMemory{bytes});
    if (!items) throw std::bad_alloc();
    return items;
  }
  TableMemory memory() const {
    return items_.get_deleter().own_page_bytes == 0 ? TableMemory::Heap : TableMemory::OwnPages;
  }
  std::size_t checked(std::int64_t index) const {
    if (index < 0 || index >= static_cast<std::int64_t>(size_)) fail(ErrorCode::SubscriptOutOfRange);
    return static_cast<std::size_t>(index);
  }
  std::size_t size_;
  std::unique_ptr<T[], FreeMemory> items_;
};

}  // namespace kalmur
