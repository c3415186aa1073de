#include "reader/frontend/mime_launch.h"

#include <gtest/gtest.h>

#include "platform/win/message_box.h"
#include "platform/win/test_driver.h"
#include "platform/win/win.h"
#include "tests/support/test_support.h"

namespace orv {
namespace {

namespace win = platform::win;

// The composer overwrites the file it is named, so it is never started on a name that the
// program start would split at a blank or the command line would cut short: it would write
// another file ("my" of "my body", or a shorter name).
TEST(MimeLaunch, TheComposerIsNotStartedOnANameItWouldNotGetWhole) {
  orv_test::ScratchDir dir;
  orv_test::write_file(dir.file("my"), "another file");
  for (const std::string& name : {dir.file("my body"), dir.file(std::string(80, 'x'))}) {
    win::reset_window_system();
    win::use_headless();
    std::string text;
    win::driver::on_dialog("MESSAGEBOX", [&](win::HWND d) {
      text = win::GetDlgItemText(d, win::message_box_text_id);
      win::click_control(d, win::IDOK);
    });
    EXPECT_EQ(compose_with_mime_composer(0, name), 0);
    EXPECT_EQ(text,
              "tarvrec cannot be given this file (a name with blanks, or too long):\n" + name);
  }
  EXPECT_EQ(orv_test::read_file(dir.file("my")), "another file");
  win::reset_window_system();
}

}  // namespace
}  // namespace orv
