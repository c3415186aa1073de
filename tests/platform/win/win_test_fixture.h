#pragma once
// A clean window system with the headless backend and the test driver, for each test.

#include <gtest/gtest.h>

#include <string>

#include "platform/win/test_driver.h"
#include "platform/win/win.h"

namespace platform::win {

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_window_system();
    use_headless();
  }
  void TearDown() override {
    reset_window_system();
    driver::reset();
  }
  void add_templates(const char* text) {
    std::string error;
    ASSERT_GE(register_templates(text, "test", &error), 0) << error;
  }
};

}  // namespace platform::win
