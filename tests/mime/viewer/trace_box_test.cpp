/*
 * Checks how trace text is cut into lines and how the box lists them. The dialog test runs
 * headless: its handler is installed first, then show_trace_box runs, and the handler reads the
 * caption and list before clicking the box away.
 */
#include "mime/viewer/trace_box.h"

#include <gtest/gtest.h>

#include "platform/win/test_driver.h"
#include "platform/win/win.h"
#include "resources/embedded.h"

namespace {

namespace win = platform::win;
using V = std::vector<std::string>;

TEST(TraceLinesTest, SplitsAtLineFeedsAndAt79Characters) {
  EXPECT_EQ(mime::viewer::trace_lines("WinExec returned 2 \r\ncmd"),
            (V{"WinExec returned 2 ", "cmd"}));
  // Eighty characters give a full line of 79 and a rest of one. 158 is exactly two full lines with
  // no empty one after them, whereas a final line feed does leave an empty line.
  EXPECT_EQ(mime::viewer::trace_lines(std::string(80, 'x')), (V{std::string(79, 'x'), "x"}));
  EXPECT_EQ(mime::viewer::trace_lines(std::string(158, 'y')),
            (V{std::string(79, 'y'), std::string(79, 'y')}));
  EXPECT_EQ(mime::viewer::trace_lines("a\n"), (V{"a", ""}));
}

TEST(TraceBoxTest, ShowsTheTextUnderItsCaptionUntilOk) {
  win::reset_window_system();
  win::use_headless();
  ASSERT_GT(resources::register_program("tarvplay"), 0);
  std::string caption;
  V shown;
  win::driver::on_dialog("TRACEBOX", [&](win::HWND d) {
    caption = win::GetWindowText(d);
    for (int i = 0; i < win::list_count(d, 406); ++i) shown.push_back(win::list_text(d, 406, i));
    win::click_control(d, 2);
  });
  mime::viewer::show_trace_box(0, "Could not find task for instance 40\nsecond", "Trace");
  EXPECT_EQ(caption, "Trace");
  EXPECT_EQ(shown, (V{"Could not find task for instance 40", "second"}));
  EXPECT_FALSE(win::driver::stalled());
  win::reset_window_system();
}

}  // namespace
