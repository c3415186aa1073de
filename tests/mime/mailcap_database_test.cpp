/*
 * Checks which mailcap entry a content type finds, how an edit reaches the stored entry, and which
 * mailcap file is loaded when several exist. The lookup tests parse short texts into a database
 * and question it directly. The search tests instead make a scratch directory the current one,
 * point environment variables at it and write files under it, so that the type or command of entry
 * 0 tells which file won.
 */
#include "mime/mailcap_database.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/mime/mime_test_support.h"

namespace {

using mime_test::ScopedEnv;

TEST(TypeMatchesTest, Table) {
  struct Row {
    const char* type;
    const char* pattern;
    bool matches;
  } rows[] = {
      {"text/plain", "text/plain", true},
      {"TEXT/Plain", "text/plain", true},    // the content type is folded
      {"text/plain", "Text/Plain", false},   // the pattern is not
      {"text/plain", "text/plain  ", true},  // trailing white space of the pattern ignored
      {"text/html", "text/*", true},
      {"text/plain ", "text/*", true},
      {"text/plain ", "text/plain", false},
      {"text/", "text/*", true},
      {"textual/x", "text/*", false},
      {"text", "text/*", false},
      {"text/plain", "text", false},  // a major type alone is no wildcard
      {"text", "text", true},
      {"image/gif", "*/*", false},  // nor is "*/*"
      {"multipart/mixed", "multipart/*", true},
  };
  for (const Row& r : rows)
    EXPECT_EQ(mime::type_matches(r.type, r.pattern), r.matches) << r.type << " ~ " << r.pattern;
}

TEST(MailcapDatabaseTest, LookupsTakeTheFirstInFileOrder) {
  orv_test::ScratchDir dir;
  auto db = mime_test::mailcap_from(
      dir, "# head\ntext/* ; first\ntext/plain; second\nText/Plain; third\n");
  // The comment line is stored as an entry as well, which makes four.
  ASSERT_EQ(db.entries.size(), 4u);
  mime::MailcapEntry* e = db.find_entry_for_type("text/plain");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(*e->command, " first");
  EXPECT_EQ(e->type, "text/*");  // trailing white space removed once matched
  EXPECT_EQ(db.find_entry_for_type("image/gif"), nullptr);
  // Search by name folds no case on either side, so it passes over "text/plain" and finds the
  // third command.
  ASSERT_NE(db.find_entry_by_name("Text/Plain"), nullptr);
  EXPECT_EQ(*db.find_entry_by_name("Text/Plain")->command, " third");
  EXPECT_EQ(db.find_entry_by_name("text/PLAIN"), nullptr);
}

TEST(MailcapDatabaseTest, CursorUpdatesTheStoredEntry) {
  orv_test::ScratchDir dir;
  auto db = mime_test::mailcap_from(dir, "a/b; x\nc/d; y\n");
  mime::MailcapCursor cursor(db);
  ASSERT_TRUE(cursor.seek_name("c/d"));
  cursor.entry.command = "z";
  cursor.entry.needs_terminal = true;
  EXPECT_EQ(*db.entries[1].command, " y");  // only a copy until update()
  EXPECT_FALSE(db.changed);
  cursor.update();
  EXPECT_EQ(*db.entries[1].command, "z");
  EXPECT_TRUE(db.entries[1].needs_terminal);
  EXPECT_TRUE(db.changed);
  EXPECT_FALSE(cursor.seek_name("e/f"));
}

class MailcapSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The C library allocates this string, so TearDown has to free it. It must be fetched before
    // chdir() changes the answer.
    old_cwd_ = get_current_dir_name();
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
  }
  void TearDown() override {
    // The current directory belongs to the whole process; without this step later tests would
    // inherit the scratch directory.
    EXPECT_EQ(chdir(old_cwd_), 0);
    free(old_cwd_);
  }
  orv_test::ScratchDir dir;
  char* old_cwd_ = nullptr;
};

TEST_F(MailcapSearchTest, MailcapsListStopsAtTheFirstFileWithEntries) {
  orv_test::write_file(dir.file("comments"), "# only a comment\n");
  orv_test::write_file(dir.file("third"), "text/plain; third %s\n");
  orv_test::write_file(dir.file("mailcap"), "text/plain; builtin %s\n");
  std::string list = dir.file("missing") + ";" + dir.file("comments") + ";" + dir.file("third");
  ScopedEnv env("MAILCAPS", list.c_str());
  mime::MailcapDatabase db = mime::load_mailcap();
  ASSERT_EQ(db.entries.size(), 1u);
  // The missing file is passed over, but a lone comment already counts as an entry, so the search
  // ends before "third" is read.
  EXPECT_EQ(db.entries[0].type, "#");
}

TEST_F(MailcapSearchTest, WithoutMailcapsTheCurrentDirectoryComesFirst) {
  orv_test::write_file(dir.file("mailcap"), "text/plain; builtin %s\n");
  ScopedEnv env("MAILCAPS", nullptr);
  mime::MailcapDatabase db = mime::load_mailcap();
  ASSERT_EQ(db.entries.size(), 1u);
  EXPECT_EQ(*db.entries[0].command, " builtin %s");
}

TEST_F(MailcapSearchTest, ThenTheDosPathThenTheUsersOwnFile) {
  ScopedEnv home("HOME", dir.path().c_str());
  // Both places lie under the scratch directory, which holds no plain "mailcap" that would win
  // over them.
  ScopedEnv drive("ORV_DRIVE_C", dir.path().c_str());
  ScopedEnv env("MAILCAPS", nullptr);
  orv_test::write_file(dir.file(".mailcap"), "text/plain; dot %s\n");
  EXPECT_EQ(*mime::load_mailcap().entries.at(0).command, " dot %s");
  std::filesystem::create_directories(dir.file("mail/tarvo"));
  orv_test::write_file(dir.file("mail/tarvo/mailcap"), "text/plain; dos %s\n");
  // The user's own file still exists at this point, so the result shows the DOS path taking
  // precedence over it.
  EXPECT_EQ(*mime::load_mailcap().entries.at(0).command, " dos %s");
}

TEST_F(MailcapSearchTest, ThePackagesMailcapComesAfterTheUsersOwn) {
  ScopedEnv home("HOME", dir.path().c_str());
  ScopedEnv drive("ORV_DRIVE_C", dir.path().c_str());
  ScopedEnv orv("ORV", dir.file("orv").c_str());
  ScopedEnv env("MAILCAPS", nullptr);
  std::filesystem::create_directories(dir.file("orv"));
  orv_test::write_file(dir.file("orv/mailcap"), "text/plain; package %s\n");
  EXPECT_EQ(*mime::load_mailcap().entries.at(0).command, " package %s");
  orv_test::write_file(dir.file(".mailcap"), "text/plain; dot %s\n");
  EXPECT_EQ(*mime::load_mailcap().entries.at(0).command, " dot %s");
}

TEST_F(MailcapSearchTest, NoFileGivesAnEmptyDatabase) {
  ScopedEnv env("MAILCAPS", (dir.file("none") + ";" + dir.file("neither")).c_str());
  EXPECT_TRUE(mime::load_mailcap().entries.empty());
}

}  // namespace
