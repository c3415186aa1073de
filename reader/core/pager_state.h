#pragma once
// Where the builtin pager is in the message it shows: lines left on the screen, lines shown of
// the total, the page, and whether the terminal's caption is to be made again.

namespace orv {

struct PagerState {
  int lines_left = 0;
  int total_lines = 0;
  int lines_shown = 0;
  int page = 1;
  bool rebuild_title = true;
};

}  // namespace orv
