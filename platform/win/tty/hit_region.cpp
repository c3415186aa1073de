/*
 * Finds the topmost region under a cell by scanning backwards; returns a copy, or nothing when
 * none matches.
 */
#include "platform/win/tty/hit_region.h"

namespace platform::win::tty {

std::optional<HitRegion> hit_test(const std::vector<HitRegion>& regions, int row, int column) {
  for (auto it = regions.rbegin(); it != regions.rend(); ++it) {
    if (it->rect.contains(row, column)) return *it;
  }
  return std::nullopt;
}

}  // namespace platform::win::tty
