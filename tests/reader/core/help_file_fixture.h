#pragma once
// A reader whose package directory ($E, where the help files live) is the test's scratch
// directory, and the help files written there.

#include <string>

#include "tests/reader/core/screen_fixture.h"

namespace orv {

class HelpFileFixture : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    reader.environment.variables["ORV"] = dir.path();
  }
  void help_file(int number, const std::string& text) {
    orv_test::write_file(dir.file("orv-help." + std::to_string(number)), text);
  }
};

}  // namespace orv
