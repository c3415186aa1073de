#include "platform/win/list_lines.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace platform::win {
namespace {

// The widest width must follow every change, including the loss of the only widest line and
// of one of two equally wide ones.
TEST(ListLines, WidestFollowsEveryChange) {
  struct Row {
    const char* name;
    std::function<void(ListLines&)> change;
    int widest;
  };
  const std::vector<Row> rows = {
      {"empty", [](ListLines&) {}, 0},
      {"push", [](ListLines& l) { l.push_back("abcdef"); }, 6},
      {"insert wider", [](ListLines& l) { l.insert(0, "abcdefghij"); }, 10},
      {"wide characters count two", [](ListLines& l) { l.push_back("日本語のメール"); }, 14},
      {"erase the only widest", [](ListLines& l) { l.erase(2); }, 10},
      {"a second line as wide", [](ListLines& l) { l.push_back("0123456789"); }, 10},
      {"erase one of two widest", [](ListLines& l) { l.erase(0); }, 10},
      {"replace the widest by a short one", [](ListLines& l) { l.replace(1, "x"); }, 6},
      {"clear", [](ListLines& l) { l.clear(); }, 0},
      {"assign",
       [](ListLines& l) {
         l = {"a", "abc", "ab"};
       },
       3},
  };
  ListLines lines;
  for (const Row& row : rows) {
    row.change(lines);
    EXPECT_EQ(lines.widest(), row.widest) << row.name;
  }
  EXPECT_EQ(lines.strings(), (std::vector<std::string>{"a", "abc", "ab"}));
}

}  // namespace
}  // namespace platform::win
