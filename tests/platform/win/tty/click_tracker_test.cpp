/*
 * Feeds one tracker a row of presses at made-up times, so each answer depends on the presses
 * before it.
 */
#include "platform/win/tty/click_tracker.h"

#include <gtest/gtest.h>

namespace platform::win::tty {
namespace {

using std::chrono::milliseconds;

TEST(ClickTracker, SecondPressOnTheSameCellSoonAfterIsADoubleClick) {
  const struct {
    const char* name;
    int row, column, after_ms;
    bool is_double;
  } presses[] = {
      {"first", 3, 4, 0, false},
      {"same cell, soon", 3, 4, 100, true},
      {"a third press starts anew", 3, 4, 100, false},
      {"too late", 3, 4, 501, false},
      {"other cell", 3, 5, 50, false},
      {"same as the last, soon", 3, 5, 499, true},
  };
  ClickTracker t;
  auto now = ClickTracker::Clock::time_point{};
  for (const auto& p : presses) {
    // Times are counted from the press before: 499 ms still makes a double click, 501 ms does not.
    now += milliseconds(p.after_ms);
    EXPECT_EQ(t.press(p.row, p.column, now), p.is_double) << p.name;
  }
}

}  // namespace
}  // namespace platform::win::tty
