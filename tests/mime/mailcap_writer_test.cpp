/*
 * Checks that entries written as mailcap text read back unchanged. One test compares single lines
 * from mailcap_line; the others go a full circle, in which a text is read, saved with
 * write_mailcap, read again and saved again. Comparing the entries shows that nothing was lost,
 * and comparing the two saved files shows that the written form is stable.
 */
#include "mime/mailcap_writer.h"

#include <gtest/gtest.h>

#include "platform/fs/dos_file.h"
#include "tests/mime/mime_test_support.h"

namespace {

// The writer puts a space after each semicolon unless the command already begins with one, so
// saving again does not widen the line. Comments go out as the stored command alone, without type
// or escapes.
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
  // A command that was never set differs from an empty one. The line written for it starts with
  // "#", so it would read back as a comment rather than as a broken entry.
  mime::MailcapEntry missing;
  missing.type = "a/b";
  EXPECT_EQ(mime::mailcap_line(missing), "#missing command for a/b");
}

// Entries the writer once lost or broke: each file is read, saved and read again, and must
// give the same entries, and saving those writes the same bytes.
TEST(MailcapWriterTest, WhatWasReadIsSavedEntryForEntry) {
  // Longer than the 255 characters that the reader takes at once, so the writer has to break the
  // entry into continued lines or the rest would be lost on reading.
  const std::string long_command(300, 'x');
  std::string hash_at_cut(252, 'y');  // the first piece of a long line would end here
  hash_at_cut += "#z" + std::string(40, 'y');
  struct Row {
    const char* name;
    std::string text;
    size_t entries;
  } rows[] = {
      {"a continued entry longer than one read",
       "a/b; " + long_command.substr(0, 200) + "\\\n" + long_command.substr(200) + "; f=1\n", 1},
      {"a long line whose cut falls before a #", "a/b; " + hash_at_cut + "\n", 1},
      {"field names holding ; and \\", "a/b; x; na\\;me=1; b\\\\s\n", 1},
      {"an indented #type entry", "  #x/y; cmd %s\n# a comment\n", 2},
      {"an indented entry of type #", "\t#; cmd\n", 1},
      {"a value ending in CR", "a/b; x; f=v\r\\\n\n", 1},
      {"a value ending in a backslash", "a/b; x; f=v\\\\\n", 1},
      {"an empty last field", "a/b; x;;\nc/d; y; f=1; ;\n", 2},
  };
  orv_test::ScratchDir dir;
  for (const Row& r : rows) {
    mime::MailcapDatabase db = mime_test::mailcap_from(dir, r.text);
    ASSERT_EQ(db.entries.size(), r.entries) << r.name;
    std::string saved = dir.file("saved");
    auto out = platform::DosFile::open(saved, "wt");
    ASSERT_TRUE(mime::write_mailcap(db, *out)) << r.name;
    // The file is closed before it is loaded, so that the reader finds all of it.
    ASSERT_TRUE(out->close());
    mime::MailcapDatabase back;
    mime::load_mailcap_file(saved, back);
    // Whole entries can be compared here because every command in the rows that is not a comment
    // begins with a space, so the writer has none to add.
    EXPECT_EQ(back.entries, db.entries) << r.name << "\n" << orv_test::read_file(saved);
    std::string again = dir.file("again");
    out = platform::DosFile::open(again, "wt");
    ASSERT_TRUE(mime::write_mailcap(back, *out));
    ASSERT_TRUE(out->close());
    EXPECT_EQ(orv_test::read_file(again), orv_test::read_file(saved)) << r.name;
  }
  // What the rows rely on: the entries read as meant.
  auto db = mime_test::mailcap_from(dir, rows[0].text);
  EXPECT_EQ(*db.entries[0].command, " " + long_command);
  db = mime_test::mailcap_from(dir, rows[2].text);
  ASSERT_EQ(db.entries[0].fields.size(), 2u);
  EXPECT_EQ(db.entries[0].fields[1].name, "na;me");
  // Fields are stored last first, so the second one of the file is at index 0. The writer has to
  // walk them backwards to restore the order.
  EXPECT_EQ(db.entries[0].fields[0].name, "b\\s");
  db = mime_test::mailcap_from(dir, rows[3].text);
  // The indent kept this line from being a comment but is not part of the type. The writer has to
  // indent it again, or "#x/y" would come back as a comment.
  EXPECT_EQ(db.entries[0].type, "#x/y");
  EXPECT_FALSE(db.entries[0].is_comment());
  EXPECT_TRUE(db.entries[1].is_comment());
  db = mime_test::mailcap_from(dir, rows[5].text);
  // The continuation backslash stands between the CR and the line end, so the CR belongs to the
  // value and is not dropped as half of a CR LF pair.
  EXPECT_EQ(db.entries[0].fields[0].value, "v\r");
  db = mime_test::mailcap_from(dir, rows[7].text);
  // In "x;;" the two semicolons enclose one empty field, and nothing is counted after the last. In
  // the second line "f=1" and the blank field make two.
  EXPECT_EQ(db.entries[0].fields.size(), 1u);
  EXPECT_EQ(db.entries[1].fields.size(), 2u);
}

// What the editor saves, the engine reads back to the same entries.
TEST(MailcapWriterTest, SavedFilesReadBackTheSame) {
  ORV_REQUIRE_CORPUS();
  orv_test::ScratchDir dir;
  mime::MailcapDatabase db;
  ASSERT_TRUE(
      mime::load_mailcap_file(orv_test::corpus_dir() + "/mailcap/rfc1524-sample.mailcap", db));
  mime::MailcapEntry made;  // as the editor makes one
  made.type = "image/png";
  made.command = "display %s";
  made.fields.push_back({"file-extension", "png"});
  // The new entry goes in front, where the editor saves it too, which shifts the sample's entries
  // by one.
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
    // For example "display %s" of the new entry comes back as " display %s". Comments and empty
    // commands get no space, so they must match exactly.
    if (!a.is_comment() && !want.empty() && want[0] != ' ') want = " " + want;
    EXPECT_EQ(*b.command, want) << i;
    EXPECT_EQ(b.test, a.test) << i;
    EXPECT_EQ(b.needs_terminal, a.needs_terminal) << i;
    EXPECT_EQ(b.copious_output, a.copious_output) << i;
    // Stops the test on a difference, since the loop below indexes both lists with the same
    // number.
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
