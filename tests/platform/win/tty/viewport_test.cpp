/*
 * Checks how a scroll offset follows a window and the focus inside it when the screen is smaller
 * than the content. The first test works on one axis with plain numbers, and the others apply the
 * same rules to rows and columns together through follow(). Offsets are passed in and returned, so
 * a result can be fed back as the next starting point.
 */
#include "platform/win/tty/viewport.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform::win::tty {
namespace {

// Ranges are half-open: a focus of 25 to 26 is the single row 25.
struct AxisRow {
  const char* name;
  int offset, view, content, window_start, window_end, focus_start, focus_end;
  bool prefer_end;
  int expected;
};

TEST(Viewport, FollowAxis) {
  // Scrolling down puts the end of the range at the end of the view: 18 - 10 = 8. With prefer_end
  // the bottom of a tall window is shown, 26 - 24 = 2, unless the focus lies above that. The
  // result is capped at content minus view, 12 - 10 = 2.
  const std::vector<AxisRow> rows = {
      {"window fits, already in view", 0, 24, 24, 2, 20, 5, 6, false, 0},
      {"window fits, below the view: scrolls just enough", 0, 10, 40, 12, 18, 13, 14, false, 8},
      {"window fits, above the view", 20, 10, 40, 5, 9, 5, 6, false, 5},
      // The terminal window: caption row 0 and grid rows 1..25 on a 24-row terminal.
      {"terminal, cursor on the prompt row: bottom shown", 0, 24, 26, 0, 26, 25, 26, true, 2},
      {"terminal, cursor mid-screen: still the bottom", 0, 24, 26, 0, 26, 12, 13, true, 2},
      {"terminal, cursor on the title row: scrolls up to it", 2, 24, 26, 0, 26, 1, 2, true, 1},
      {"terminal, cursor on the caption row", 2, 24, 26, 0, 26, 0, 1, true, 0},
      {"terminal fits a 26-row screen", 0, 26, 26, 0, 26, 1, 2, true, 0},
      {"dialog taller than view, focus at the end", 0, 10, 30, 0, 30, 25, 26, false, 16},
      {"dialog taller than view, focus back at the top", 16, 10, 30, 0, 30, 2, 3, false, 2},
      {"dialog taller than view, focus seen: no move", 5, 10, 30, 0, 30, 8, 9, false, 5},
      {"focus taller than the view shows its start", 0, 5, 30, 0, 30, 10, 20, false, 10},
      {"never past the content", 0, 10, 12, 0, 30, 28, 29, false, 2},
      {"empty view", 3, 0, 30, 0, 30, 5, 6, false, 0},
  };
  for (const AxisRow& r : rows) {
    EXPECT_EQ(follow_axis(r.offset, r.view, r.content, r.window_start, r.window_end, r.focus_start,
                          r.focus_end, r.prefer_end),
              r.expected)
        << r.name;
  }
}

TEST(Viewport, TerminalWindowOnAnEightyByTwentyFourTerminal) {
  // Caption plus 25 rows by 80: only the rows scroll, never the columns.
  ViewTarget target{CellRect{0, 0, 26, 80}, CellRect{24, 0, 1, 80}, true};
  ViewOffset at = follow(ViewOffset{}, 24, 80, 26, 80, target);
  EXPECT_EQ(at, (ViewOffset{2, 0}));
  target.focus = CellRect{2, 0, 1, 80};
  // Row 2 is the first row visible at offset 2, so nothing moves; row 1 below pulls the offset
  // back to 1.
  EXPECT_EQ(follow(at, 24, 80, 26, 80, target), (ViewOffset{2, 0}));
  target.focus = CellRect{1, 0, 1, 80};
  EXPECT_EQ(follow(at, 24, 80, 26, 80, target), (ViewOffset{1, 0}));
}

TEST(Viewport, NarrowTerminalFollowsTheFocusSideways) {
  ViewTarget target{CellRect{0, 0, 20, 60}, CellRect{5, 45, 1, 10}, false};
  // The focus ends at column 45 + 10 = 55, and 55 - 40 = 15. The rows fit, so their offset stays
  // 0.
  EXPECT_EQ(follow(ViewOffset{}, 24, 40, 24, 60, target), (ViewOffset{0, 15}));
  target.focus = CellRect{5, 2, 1, 10};
  // Column 2 lies left of offset 15, so the view moves to the start of the focus.
  EXPECT_EQ(follow(ViewOffset{0, 15}, 24, 40, 24, 60, target), (ViewOffset{0, 2}));
}

}  // namespace
}  // namespace platform::win::tty
