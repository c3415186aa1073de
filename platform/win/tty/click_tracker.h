#pragma once
// Tells a double click from two clicks: curses reports each press on its own (so that a single
// click acts at once), and a second press on the same cell soon after the first is a double
// click.

#include <chrono>

namespace platform::win::tty {

class ClickTracker {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds double_click_time{500};

  // A press at the cell; true when it completes a double click (a third press starts anew).
  bool press(int row, int column, Clock::time_point now);

 private:
  bool have_last_ = false;
  int row_ = 0;
  int column_ = 0;
  Clock::time_point at_;
};

}  // namespace platform::win::tty
