/*
 * Checks how a sender's address becomes a folder name: the user part is cut out, put in lower case
 * on request, and kept from leading out of the folder directory.
 */
#include "reader/ops/folder_name_from_address.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

struct NameCase {
  const char* address;
  bool lowercase;
  const char* expected;
};

TEST(FolderNameFromAddress, TakesTheUserPartAndNeverLeavesTheFolderDirectory) {
  const NameCase cases[] = {
      {"John.Smith@host.example", true, "john.smith"},
      {"John.Smith@host.example", false, "John.Smith"},
      {"host!jim", true, "jim"},
      {"host!user@relay", true, "user"},
      {"user%host@relay", true, "user"},
      {"route:user@relay", true, "route"},
      {"a.b.c", true, "c"},
      {"joe@x, bob@y", true, "joe"},
      {"joe@x bob@y", true, "joe"},
      {"", true, ""},
      // The sender writes these: nothing may name a place outside the folder directory.
      {"../../etc/passwd@evil", true, "___.._etc_passwd"},
      {"..@evil", true, "__"},
      {".profile@evil", true, "_profile"},
      {"a\\b\\c@evil", true, "a_b_c"},
      {"/tmp/x@evil", true, "_tmp_x"},
      {"evil!/etc/cron.d/x@relay", true, "_etc_cron.d_x"},
      {"..", true, ""},  // no '@': the part after the last '.'
      {"evil!..", true, ""},
  };
  for (const auto& c : cases) {
    // A string that already holds text shows that the result replaces it, also where the expected
    // name is empty.
    std::string out = "stale";
    folder_name_from_address(c.address, out, c.lowercase);
    EXPECT_EQ(out, c.expected) << c.address;
    // In "../../etc/passwd" the slashes and the leading dots become '_'. The later dots stay, as
    // no slash is left to make them a directory.
    EXPECT_EQ(out.find('/'), std::string::npos) << c.address;
    EXPECT_EQ(out.find('\\'), std::string::npos) << c.address;
    EXPECT_TRUE(out.empty() || out[0] != '.') << c.address;
  }
}

TEST(FolderNameFromAddress, ANulByteEndsTheName) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the bytes after the NUL; built from a plain char pointer, the view would
  // end there.
  for (std::string_view address : {"joe\0/../../bin@evil"sv, "joe@x\0bin"sv, "host!joe\0x"sv}) {
    std::string out;
    folder_name_from_address(address, out, true);
    EXPECT_EQ(out, "joe");
  }
}

}  // namespace
}  // namespace orv
