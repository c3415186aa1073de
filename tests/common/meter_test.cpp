/*
 * Tests the progress meter as plain state, as bar geometry and as a real window. show_meter and
 * close_meter work on one meter shared by the whole process, so the tests close it when they are
 * done. While it is open, later calls change the percentage but not the title. The window test
 * connects a box to that same meter and reads back what was painted.
 */
#include "common/meter.h"

#include <gtest/gtest.h>

#include "common/meter_box.h"
#include "platform/win/test_driver.h"
#include "platform/win/win.h"
#include "tests/support/test_support.h"

namespace orv {
namespace {

namespace pw = platform::win;

TEST(Meter, PercentIsClampedAndTheFirstTitleKept) {
  // An earlier test may have left the meter open, and then its title would be kept instead of the
  // one given here.
  close_meter();
  show_meter("Reading Messages", -5);
  EXPECT_EQ(meter_view().percent_text, "0%");
  show_meter("Something else", 250);
  EXPECT_EQ(meter_view().percent_text, "100%");
  EXPECT_EQ(meter_view().title, "Reading Messages");
  close_meter();
  EXPECT_FALSE(meter_view().open);
  show_meter("Sending", 40);
  EXPECT_EQ(meter_view().title, "Sending");
  close_meter();
}

TEST(Meter, BarRectangleAndItsTwoParts) {
  // The bar runs from column 4 to 36, which is 32 columns; 25 % of that is 8, so red ends and
  // green starts at 4 + 8 = 12.
  MeterBar bar = meter_bar(40, 6, 25);
  EXPECT_EQ(bar.left, 4);
  EXPECT_EQ(bar.right, 36);
  EXPECT_EQ(bar.top, 3);
  EXPECT_EQ(bar.bottom, 4);
  EXPECT_EQ(bar.red_right, 12);
  EXPECT_EQ(bar.green_left, 12);
  // At 0 % the red part has no width, and at 100 % the green part has none.
  EXPECT_EQ(meter_bar(40, 6, 0).red_right, 4);
  EXPECT_EQ(meter_bar(40, 6, 100).green_left, 36);
}

TEST(MeterBox, ClampsKeepsItsFirstTitleAndPaintsTheBar) {
  pw::reset_window_system();
  pw::use_headless();
  ASSERT_GT(pw::register_templates(
                orv_test::read_file(orv_test::source_dir() + "/resources/vantd/meterbox.dlg"),
                "meterbox.dlg"),
            0);
  auto box = make_meter_box(0);
  set_meter_window(box.get());
  show_meter("Reading Messages", -5);
  // The window is updated through messages, so they have to be run before its text or cells are
  // read.
  pw::run_pending_messages();
  pw::HWND meter = 0;
  for (pw::HWND h : pw::top_level_windows())
    if (pw::find_window(h)->template_name == "METERBOX") meter = h;
  ASSERT_NE(meter, 0);
  EXPECT_EQ(pw::GetWindowText(meter), "Reading Messages");
  EXPECT_EQ(pw::GetDlgItemText(meter, 303), "0%");
  show_meter("Another title", 250);
  pw::run_pending_messages();
  EXPECT_EQ(pw::GetWindowText(meter), "Reading Messages");
  EXPECT_EQ(pw::GetDlgItemText(meter, 303), "100%");
  show_meter("", 40);
  pw::run_pending_messages();
  EXPECT_EQ(pw::GetDlgItemText(meter, 303), "40%");
  // The bar: red up to 40 % of its width, then green.
  const pw::CellGrid& grid = pw::find_window(meter)->grid;
  // Computed from the window's real grid, so the check does not depend on the size in the
  // template. The right edge lies outside the bar, hence the - 1 below.
  MeterBar bar = meter_bar(grid.columns, grid.rows, 40);
  EXPECT_EQ(grid.at(bar.top, bar.left).attribute, pw::cell_attribute(7, 1));
  EXPECT_EQ(grid.at(bar.top, bar.right - 1).attribute, pw::cell_attribute(7, 2));
  close_meter();
  EXPECT_FALSE(pw::IsWindow(meter));
  // Disconnects the box before it goes out of scope, so that the meter keeps no pointer to a
  // destroyed object.
  set_meter_window(nullptr);
  pw::reset_window_system();
}

}  // namespace
}  // namespace orv
