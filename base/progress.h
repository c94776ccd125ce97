// What a phase tells the run while it works: where it has got, for the
// reports, and the moments where a break or pause request may stop it.
#pragma once

#include <cstdint>

namespace kalmur {

// The steps of the main sequence, as the reports' place shows them.
enum class Phase : std::uint16_t {
  BreakChecking = 1, GraphicsMode, Settings, Tables, Reading, Sorting,
  ScreenClear, Palette, Patches, Rings, EndStep,
};

class Progress {
 public:
  virtual ~Progress() = default;
  // A unit of work of the current phase begins: the sample, the point or
  // the draw position `count`, or the ring. The reports show the count
  // from here on, and a break or pause request is acted on here.
  virtual void unit(std::int64_t count) = 0;
  // A smaller unit of work that leaves the count as it is (a header item,
  // a ring point, a spoke sample): a break or pause request is acted on.
  virtual void check() = 0;
  // A count worth showing beside the phase's title: samples read, points
  // sorted.
  virtual void show_count(std::int16_t count) = 0;
  // A piece of the picture is complete: the display may show it.
  virtual void frame() = 0;
};

// A progress that nobody watches: for phases run on their own.
class Unwatched : public Progress {
 public:
  void unit(std::int64_t) override {}
  void check() override {}
  void show_count(std::int16_t) override {}
  void frame() override {}
};

}  // namespace kalmur
