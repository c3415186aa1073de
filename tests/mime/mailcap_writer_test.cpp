#include "mime/mailcap_writer.h"

#include <gtest/gtest.h>

#include "platform/fs/dos_file.h"
#include "tests/mime/mime_test_support.h"

namespace {

TEST(MailcapWriterTest, LineLayout) {
  struct Row {
    const char* name;
    std::string text;  // read, then written back
    std::string line;
  } rows[] = {
      {"separators gain spaces", "a/b;x %s;test=t;needsterminal;copiousoutput;edit=e %s",
       "a/b; x %s; test=t; needsterminal; copiousoutput; edit=e %s"},
      {"a command with its own space keeps just that one", "a/b; x", "a/b; x"},
      {"fields in their order of the file", "a/b; x; one=1; two; three=3",
       "a/b; x; one=1; two; three=3"},
      {"comments as they were", "# a comment \\", "# a comment \\"},
      {"an empty command keeps the type", "a/b;", "a/b;"},
      {"semicolons and backslashes escaped", "a/b; x \\; y \\\\ z; f=a\\;b",
       "a/b; x \\; y \\\\ z; f=a\\;b"},
  };
  orv_test::ScratchDir dir;
  for (const Row& r : rows) {
    auto db = mime_test::mailcap_from(dir, r.text + "\n");
    ASSERT_EQ(db.entries.size(), 1u) << r.name;
    EXPECT_EQ(mime::mailcap_line(db.entries[0]), r.line) << r.name;
  }
  mime::MailcapEntry missing;
  missing.type = "a/b";
  EXPECT_EQ(mime::mailcap_line(missing), "#missing command for a/b");
}

// What the editor saves, the engine reads back to the same entries.
TEST(MailcapWriterTest, SavedFilesReadBackTheSame) {
  ORV_REQUIRE_CORPUS();
  orv_test::ScratchDir dir;
  mime::MailcapDatabase db;
  ASSERT_TRUE(mime::load_mailcap_file(
      orv_test::corpus_dir() + "/mailcap/rfc1524-sample.mailcap", db));
  mime::MailcapEntry made;  // as the editor makes one
  made.type = "image/png";
  made.command = "display %s";
  made.fields.push_back({"file-extension", "png"});
  db.entries.insert(db.entries.begin(), made);

  std::string saved = dir.file("saved");
  auto out = platform::DosFile::open(saved, "wt");
  ASSERT_TRUE(mime::write_mailcap(db, *out));
  ASSERT_TRUE(out->close());
  EXPECT_EQ(orv_test::read_file(saved).find("\r"), std::string::npos);  // a Linux text file

  mime::MailcapDatabase back;
  ASSERT_TRUE(mime::load_mailcap_file(saved, back));
  ASSERT_EQ(back.entries.size(), db.entries.size());
  for (size_t i = 0; i < db.entries.size(); ++i) {
    const mime::MailcapEntry& a = db.entries[i];
    const mime::MailcapEntry& b = back.entries[i];
    EXPECT_EQ(b.type, a.type) << i;
    // The separating space the writer adds is the only difference a command can show.
    std::string want = *a.command;
    if (!a.is_comment() && !want.empty() && want[0] != ' ') want = " " + want;
    EXPECT_EQ(*b.command, want) << i;
    EXPECT_EQ(b.test, a.test) << i;
    EXPECT_EQ(b.needs_terminal, a.needs_terminal) << i;
    EXPECT_EQ(b.copious_output, a.copious_output) << i;
    ASSERT_EQ(b.fields.size(), a.fields.size()) << i;
    for (size_t f = 0; f < a.fields.size(); ++f) {
      EXPECT_EQ(b.fields[f].name, a.fields[f].name) << i;
      EXPECT_EQ(b.fields[f].value, a.fields[f].value) << i;
    }
  }
  // Saving what was read back changes nothing more.
  std::string again = dir.file("again");
  out = platform::DosFile::open(again, "wt");
  ASSERT_TRUE(mime::write_mailcap(back, *out));
  ASSERT_TRUE(out->close());
  EXPECT_EQ(orv_test::read_file(again), orv_test::read_file(saved));
}

}  // namespace
