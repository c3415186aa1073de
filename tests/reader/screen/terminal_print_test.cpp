// The process's standard output in the terminal window, held while there is none.
#include "reader/screen/terminal_print.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/reader/recording_port.h"

namespace orv {
namespace {

class StandardOutput : public ::testing::Test {
 protected:
  StandardOutput()
      : previous_route_(route_standard_output(nullptr)),
        held_before_(take_held_terminal_output()) {}
  ~StandardOutput() override {
    route_standard_output(nullptr);
    take_held_terminal_output();
    if (!held_before_.empty()) terminal_printf("%s", held_before_.c_str());
    route_standard_output(previous_route_);
  }

  TextScreen screen;
  RecordingPort window{screen};  // the terminal window, the screen's port

 private:
  TerminalPort* previous_route_;
  std::string held_before_;
};

TEST_F(StandardOutput, HeldUntilRoutedThenShownFirst) {
  EXPECT_EQ(terminal_printf("Reading %s...\n", "orv.rc"), 18);
  terminal_fprintf(stderr, "warning %d\n", 1);
  EXPECT_EQ(window.output, "");  // being the screen's port does not route standard output

  route_standard_output(&window);
  int repaints = window.repaints;
  terminal_perror("no space");
  EXPECT_EQ(window.take(), "Reading orv.rc...\nwarning 1\nPerror: no space");
  EXPECT_GT(window.repaints, repaints);
  screen.put_line(0, 0, "index");  // the screen and standard output share the window
  terminal_printf("!");
  EXPECT_EQ(window.take(), "index!");
  EXPECT_EQ(take_held_terminal_output(), "");
}

TEST_F(StandardOutput, OtherStreamsAreWrittenAsThey) {
  route_standard_output(&window);
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(terminal_fprintf(file, "%s=%d", "x", 7), 3);
  std::rewind(file);
  char text[8] = {};
  EXPECT_EQ(std::fread(text, 1, sizeof text - 1, file), 3u);
  std::fclose(file);
  EXPECT_STREQ(text, "x=7");
  EXPECT_EQ(window.output, "");
}

TEST_F(StandardOutput, TakenHeldTextIsNoLongerHeld) {
  terminal_printf("start-up %s", "message");
  EXPECT_EQ(take_held_terminal_output(), "start-up message");
  route_standard_output(&window);
  terminal_printf("next");
  EXPECT_EQ(window.output, "next");
}

}  // namespace
}  // namespace orv
