/*
 * Checks how mime::viewer::save_name reduces a part's name to the one offered for saving. It keeps
 * what follows the last slash or backslash and drops control characters. The result is empty if
 * only blanks, "." or ".." remain.
 */
#include "mime/viewer/save_name.h"

#include <gtest/gtest.h>

namespace {

TEST(SaveName, OnlyTheLastComponentAndNothingThatLeavesTheDirectory) {
  struct Row {
    // A std::string because one row has a zero byte inside: 13 bytes go in and 12 come back.
    std::string part_name;
    const char* offered;
  } rows[] = {
      {"invoice-2026-01.pdf", "invoice-2026-01.pdf"},
      {"../../.bashrc", ".bashrc"},
      {"/etc/passwd", "passwd"},
      {"..\\..\\Windows\\win.ini", "win.ini"},
      {"C:\\Users\\ann\\report.doc", "report.doc"},
      {"dir/sub/", ""},
      {"..", ""},
      {".", ""},
      {"a/..", ""},
      {"   ", ""},
      {"", ""},
      {std::string("evil\0name.txt", 13), "evilname.txt"},
      {"bell\a\r\nname\x7f.txt", "bellname.txt"},
      {"\x1b[31mred.txt", "[31mred.txt"},
      {".hidden", ".hidden"},
      {"..dots..", "..dots.."},
      {"Gr\xc3\xbc\xc3\x9f"
       "e.png",
       "Gr\xc3\xbc\xc3\x9f"
       "e.png"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(mime::viewer::save_name(r.part_name), r.offered) << r.part_name;
}

}  // namespace
