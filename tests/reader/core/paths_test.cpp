/*
 * Checks how shorthand such as $E, ~, =work or ! becomes a full path. SetUp fills a Reader with
 * known directories, variables and options, and the expected results are built from those values.
 * expand_env_path returns the new path and ends the program on an unset variable.
 * expand_folder_name rewrites its argument in place, reports failure through its return value and
 * leaves details for saving in the reader's save_target.
 */
#include "reader/core/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "reader/core/reader.h"

namespace orv {
namespace {

class Paths : public ::testing::Test {
 protected:
  void SetUp() override {
    // ORVSLASH ends in a slash to show that expand_folder_name does not merge it with the next
    // one: $ORVSLASH/box gives /srv//box.
    reader.environment.variables = {{"ORVTESTDIR", "/srv/orv"}, {"ORVSLASH", "/srv/"}};
    reader.paths.orv_dir = "c:\\orv";
    reader.paths.user_name = "joe";
    reader.paths.home_dir = "c:\\home\\joe";
    reader.paths.incoming_mailbox = "c:\\mail\\joe";
    reader.options.maildir.expanded = "c:\\mail";
    reader.options.receivedmail.expanded = "c:\\home\\joe\\received";
    reader.options.sentmail.expanded = "c:\\home\\joe\\sent";
    reader.options.messagesep = "--\n";
  }

  Reader reader;
};

TEST_F(Paths, ExpandEnvPath) {
  // $E is orv_dir and $D is its drive. A doubled slash survives at the start, as before server,
  // but not inside a path, and a final backslash is dropped.
  const std::pair<const char*, const char*> rows[] = {
      {"$E/x", "c:\\orv\\x"},
      {"$E\\bin\\", "c:\\orv\\bin"},
      {"$E\\$U\\orvrc.old", "c:\\orv\\joe\\orvrc.old"},
      {"$D/x", "c:\\x"},
      {"~/orv.rc", "c:\\home\\joe\\orv.rc"},
      {"$ORVTESTDIR/a//b", "\\srv\\orv\\a\\b"},
      {"/usr/lib", "\\usr\\lib"},
      {"//server/share", "\\\\server\\share"},
      {"print %s", "print %s"},
      {"a/b c/d", "a\\b c/d"},  // only the first word's separators turn
      {"", ""},
  };
  for (const auto& [in, out] : rows) EXPECT_EQ(expand_env_path(reader, in), out) << in;
  // Once ORV is set it takes the place of orv_dir, and $D follows its drive.
  reader.environment.variables["ORV"] = "d:\\pkg";
  EXPECT_EQ(expand_env_path(reader, "$E/x"), "d:\\pkg\\x");
  EXPECT_EQ(expand_env_path(reader, "$D/x"), "d:\\x");
}

TEST_F(Paths, UnsetVariableEndsTheProgram) {
  // The message goes to the terminal, which a death test cannot read; the exit code it can.
  EXPECT_EXIT(expand_env_path(reader, "$NOSUCH/x"), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(expand_env_path(reader, "$Q/x"), ::testing::ExitedWithCode(0), "");
}

TEST_F(Paths, ExpandFolderName) {
  struct Row {
    const char* in;
    const char* out;
    bool plain_file;
  };
  // The signs =, + and % all stand for maildir. After ~ann the rest of the name is dropped.
  const Row rows[] = {
      {"=work", "c:\\mail\\work", false},
      {"=/work", "c:\\mail/work", false},
      {"+work", "c:\\mail\\work", false},
      {"%work\n", "c:\\mail\\work", false},
      {"  =work\\\\", "c:\\mail\\work", false},
      {"~/saved", "c:\\home\\joe\\saved", false},
      {"~ann", "\\mail\\ann", false},
      {"~ann/x", "\\mail\\ann", false},
      {"$ORVTESTDIR/box", "/srv/orv/box", false},
      {"$ORVTESTDIR\\box", "/srv/orv\\\\box", false},
      {"$ORVSLASH/box", "/srv//box", false},
      {"$ORVSLASH", "/srv/", false},
      {"!", "c:\\mail\\joe", false},
      {">", "c:\\home\\joe\\received", false},
      {"<", "c:\\home\\joe\\sent", false},
      {"plain.txt", "plain.txt", true},
  };
  for (const auto& r : rows) {
    std::string name = r.in;
    ASSERT_TRUE(expand_folder_name(reader, name, true)) << r.in;
    EXPECT_EQ(name, r.out) << r.in;
    EXPECT_EQ(reader.save_target.plain_file, r.plain_file) << r.in;
  }
  EXPECT_EQ(reader.save_target.separator, std::optional<std::string>("--\n"));
}

TEST_F(Paths, FolderNameWithAnUnsetVariableFails) {
  std::string name = "$NOSUCH/box";
  // Here an unset variable gives false and the program goes on.
  EXPECT_FALSE(expand_folder_name(reader, name, true));
}

TEST_F(Paths, DefaultMailboxPath) {
  // One separator joins the halves, whatever each brings along; an empty half adds none.
  EXPECT_EQ(default_mailbox_path(reader, "c:\\mail\\", "/joe"), "c:\\mail\\joe");
  EXPECT_EQ(default_mailbox_path(reader, "c:\\mail", ""), "c:\\mail");
  EXPECT_EQ(default_mailbox_path(reader, "", "joe"), "joe");
  EXPECT_EQ(default_mailbox_path(reader, "$E\\tmp\\", "mb"), "c:\\orv\\tmp\\mb");
  EXPECT_EQ(default_mailbox_path(reader, "", ""), "");
}

}  // namespace
}  // namespace orv
