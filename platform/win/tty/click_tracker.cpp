/*
 * Compares each press with the stored one; a completed double click clears have_last_, so its
 * second press cannot start another.
 */
#include "platform/win/tty/click_tracker.h"

namespace platform::win::tty {

bool ClickTracker::press(int row, int column, Clock::time_point now) {
  bool is_double = have_last_ && row == row_ && column == column_ && now - at_ <= double_click_time;
  have_last_ = !is_double;
  row_ = row;
  column_ = column;
  at_ = now;
  return is_double;
}

}  // namespace platform::win::tty
