// The run's progress as the text screen shows it: the place for the reports,
// the break checks and the counters of the reading and the sort.
#pragma once

#include <cstdint>

#include "base/progress.h"
#include "platform/console/run_report.h"
#include "platform/console/text_screen.h"
#include "platform/system/break_request.h"
#include "platform/system/failure.h"
#include "platform/system/profile.h"

namespace kalmur {

// The run's progress: the place the reports show, the break and pause
// requests looked for at every unit of work (kalmur only), and the
// counters the reading and the sort show on their own rows.
//
// A counter changes some 15000 times a phase, and nobody sees most of its
// values: the count is printed on the text screen only where the display has
// a frame due, and the last one when the phase ends or fails
// (show_waiting_count), so that every frame, every saved screen and every
// report shows what printing each count at once would have shown.
class RunProgress : public Progress {
 public:
  RunProgress(const Profile& profile, TextScreen& text) : profile_(profile), text_(text) {}

  // A new phase starts at count 0; it is a unit of work too.
  void enter(Phase phase) {
    place_ = {static_cast<std::uint16_t>(phase), 0};
    check();
  }
  // Back to where a run begins.
  void start_again() {
    place_ = {};
    counter_row_ = 1;
    count_waiting_ = false;
  }
  // The row whose column 22 shows the counts from now on.
  void count_on_row(int row) {
    show_waiting_count();
    counter_row_ = row;
  }
  // Prints the last count told if it is not on the screen yet, leaving the
  // cursor where printing it at once would have: before anything else is
  // printed, and before the screen is looked at outside a frame.
  void show_waiting_count() {
    if (!count_waiting_) return;
    count_waiting_ = false;
    text_.locate(counter_row_, counter_column);
    text_.print_integer(waiting_count_);
  }

  void unit(std::int64_t count) override {
    place_.count = static_cast<std::uint16_t>(count);
    check();
  }
  // kalmur1 looks only for an ending signal here, which no program may
  // refuse.
  void check() override {
    if (break_requested() && (profile_.polls_break_between_steps || ending_signal() != 0)) fail(ErrorCode::Break);
  }
  void show_count(std::int16_t count) override {
    waiting_count_ = count;
    count_waiting_ = true;
    frame();
  }
  void frame() override {
    if (!text_.frame_due()) return;
    show_waiting_count();
    text_.present_now();
  }

  const Place& place() const { return place_; }

 private:
  static constexpr int counter_column = 22;
  const Profile& profile_;
  TextScreen& text_;
  Place place_;
  int counter_row_ = 1;
  std::int16_t waiting_count_ = 0;
  bool count_waiting_ = false;  // waiting_count_ is not on the screen yet
};

}  // namespace kalmur
