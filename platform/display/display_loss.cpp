// The ending of a run whose display was lost.
#include "platform/display/display_loss.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace kalmur {

namespace {

std::function<void()>& ending_on_loss() {
  static std::function<void()> ending;
  return ending;
}

}  // namespace

void on_display_lost(std::function<void()> ending) { ending_on_loss() = std::move(ending); }

void display_lost() {
  // Taken out first: a loss noticed again during the ending ends at once.
  std::function<void()> ending = std::exchange(ending_on_loss(), nullptr);
  if (ending) ending();
  std::fflush(nullptr);
  std::exit(1);
}

}  // namespace kalmur
