/*
 * Runs the save and copy command on scripted keystrokes, then checks the bytes on disk, the status
 * bits of the messages and the last text shown on the screen. Each test begins with a
 * three-message folder whose second message is current. The answers to the prompt are queued on
 * the terminal before save_messages runs, because it reads its keys from there. An answer
 * beginning with = names a folder under options.maildir, while the path of a new file outside it
 * is written as plain text. Tests that need other messages call reset_folder before opening their
 * own folder.
 */
#include "reader/ops/save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "reader/core/paths.h"
#include "reader/core/reader.h"
#include "tests/reader/ops/ops_fixture.h"
#include "tests/support/text_shape.h"

namespace orv {
namespace {

class SaveMessages : public OpsFixture {
 protected:
  void SetUp() override {
    OpsFixture::SetUp();
    // With savename at 0 the prompt offers no name of its own, so a bare Return cancels; at 1 the
    // same key would accept a suggestion and save.
    reader.options.savename = 0;
    folder = open_folder("folders/inbox-copy", simple_folder({"one", "two", "three"}));
    ASSERT_EQ(reader.folder.message_count, 3);
    reader.folder.current = 2;
  }
  std::string target(const std::string& name) {
    return reader.options.maildir.expanded + "\\" + name;
  }
  std::string target_native(const std::string& name) {
    return reader.options.maildir.expanded + "/" + name;
  }
  // The bit is or-ed in, so the other status bits a test set earlier survive.
  void tag(int n) { reader.folder.message(n)->status |= TAGGED; }
  uint16_t status(int n) { return reader.folder.message(n)->status; }

  // The -1 in redraw is a marker that save_messages must overwrite, so each call through here also
  // checks that redraw was set, even when the prompt is cancelled. The result is 1 after a save or
  // copy and 0 when nothing was written.
  int save(const std::string& typed, bool is_save = true) {
    terminal.type(typed);
    int redraw = -1;
    int r = save_messages(reader, redraw, false, is_save);
    EXPECT_NE(redraw, -1);
    return r;
  }

  std::string folder;
};

// A message's own From_ line, which a copy keeps.
constexpr const char* separator_line = "From sender{9}@example.com Mon Jan  {9} 10:00:00 1993\n";

TEST_F(SaveMessages, TheCurrentMessageWhenNothingIsTagged) {
  EXPECT_EQ(save("=work\n"), 1);
  std::string bytes = orv_test::read_file(target_native("work"));
  // The whole file is compared, so a lost separator, a changed Status line or an extra blank line
  // at the end would fail here.
  EXPECT_EQ(bytes,
            "From sender2@example.com Mon Jan  2 10:00:00 1993\n"
            "From: Sender 2 <sender2@example.com>\nSubject: two\nStatus: OR\n\nBody of two\n");
  EXPECT_EQ(reader.screen.error_text, "Message 2 saved to folder " + target_native("work") + ".");
  EXPECT_TRUE(status(2) & DELETED);
  EXPECT_FALSE(status(2) & TAGGED);
  EXPECT_FALSE(status(1) & DELETED);
  EXPECT_FALSE(reader.save_target.plain_file);
}

TEST_F(SaveMessages, AnEmptyAnswerCancelsAndLeavesTheMessageAsItWas) {
  uint16_t before = status(2);
  EXPECT_EQ(save("\n"), 0);
  EXPECT_EQ(status(2), before);
  EXPECT_FALSE(std::filesystem::exists(target_native("work")));
}

TEST_F(SaveMessages, ThreeTaggedToANewFolderReadBackTheSame) {
  // Tags take precedence over the current message: all three are written by one command, and the
  // report is then one general line without numbers or a folder name.
  tag(1), tag(2), tag(3);
  EXPECT_EQ(save("=work\n"), 1);
  EXPECT_EQ(reader.screen.error_text, "Messages saved.");
  for (int i = 1; i <= 3; ++i) {
    EXPECT_TRUE(status(i) & DELETED) << i;
    EXPECT_FALSE(status(i) & TAGGED) << i;
  }
  std::string bytes = orv_test::read_file(target_native("work"));
  // The three separators differ in their numbers, 1 to 3, so they are counted by shape and not by
  // a fixed string.
  EXPECT_EQ(orv_test::count_shape(bytes, separator_line), 3);
  // From here on message(n) refers to the folder just written, so the checks on the source's
  // status bits have to come before this.
  reset_folder();
  newmbox(reader, target_native("work"), false);
  ASSERT_EQ(reader.folder.message_count, 3);
  EXPECT_EQ(reader.folder.message(1)->subject(), "one");
  EXPECT_EQ(reader.folder.message(3)->subject(), "three");
  EXPECT_EQ(reader.folder.message(3)->from(), "Sender 3");
}

TEST_F(SaveMessages, CopyingMarksNothingDeleted) {
  tag(1), tag(3);
  EXPECT_EQ(save("=work\n", false), 1);
  EXPECT_EQ(reader.screen.error_text, "Messages copied.");
  // Masking with both bits checks two rules at once: the tag is cleared after a copy too, but
  // DELETED is not set.
  EXPECT_FALSE(status(1) & (DELETED | TAGGED));
  EXPECT_FALSE(status(3) & (DELETED | TAGGED));
}

TEST_F(SaveMessages, EachMessageReportsSavedOnlyWhenTheFolderIsNew) {
  // Calling save_one_message directly shows which argument picks each word: the fourth chooses
  // saved or copied, and the fifth turns saved into appended. The name is reported just as passed,
  // =x, whereas a save through the prompt reports the full path.
  auto out = platform::DosFile::open(dir.file("sink"), "w");
  save_one_message(reader, 1, *out, true, false, "=x");
  EXPECT_EQ(reader.screen.error_text, "Message 1 saved to folder =x.");
  save_one_message(reader, 2, *out, true, true, "=x");
  EXPECT_EQ(reader.screen.error_text, "Message 2 appended to folder =x.");
  save_one_message(reader, 3, *out, false, false, "=x");
  EXPECT_EQ(reader.screen.error_text, "Message 3 copied to folder =x.");
}

TEST_F(SaveMessages, ANewMessageIsSavedWithStatusOAndStaysNew) {
  reader.folder.message(2)->status |= NEW | UNREAD;
  EXPECT_EQ(save("=work\n"), 1);
  // The search text includes the blank line after the header, so "Status: OR" cannot match it. The
  // O is written to the copy only; the message in memory keeps its NEW bit.
  EXPECT_NE(orv_test::read_file(target_native("work")).find("Subject: two\nStatus: O\n\n"),
            std::string::npos);
  EXPECT_TRUE(status(2) & NEW);
}

TEST_F(SaveMessages, ATwoControlAFolderGetsFramesAndNoFromLine) {
  // The existing file opens with a line of two Control-A characters, and the save takes its format
  // from that. The copy is enclosed in such lines, and the old message before it stays byte for
  // byte.
  orv_test::write_file(target_native("ctla"), "\x01\x01\nSubject: old\n\nold\n\x01\x01\n");
  EXPECT_EQ(save("=ctla\n"), 1);
  EXPECT_EQ(reader.screen.error_text,
            "Message 2 appended to folder " + target_native("ctla") + ".");
  EXPECT_EQ(orv_test::read_file(target_native("ctla")),
            "\x01\x01\nSubject: old\n\nold\n\x01\x01\n"
            "\x01\x01\nFrom: Sender 2 <sender2@example.com>\nSubject: two\nStatus: OR\n\n"
            "Body of two\n\x01\x01\n");
}

TEST_F(SaveMessages, AFileOfJustACtrlZIsEmptiedFirst) {
  orv_test::write_file(target_native("dosfile"), "\x1a");
  EXPECT_EQ(save("=dosfile\n"), 1);
  EXPECT_EQ(reader.screen.error_text,
            "Message 2 appended to folder " + target_native("dosfile") + ".");
  std::string bytes = orv_test::read_file(target_native("dosfile"));
  // rfind with position 0 succeeds only if the file starts with the text. Had the Ctrl-Z been
  // kept, From would stand at offset 1 and the result would be npos. The report still says
  // appended, since the file existed.
  EXPECT_EQ(bytes.rfind("From sender2@example.com ", 0), 0u) << bytes;
}

TEST_F(SaveMessages, ACtrlZWithMoreAfterItIsData) {
  orv_test::write_file(target_native("binary"),
                       "\x1a"
                       "more data after it\n");
  EXPECT_EQ(save("=binary\n"), 1);
  std::string bytes = orv_test::read_file(target_native("binary"));
  // Here the 0x1a is not alone in the file, so it and the text after it must remain, with the new
  // message following them.
  EXPECT_EQ(bytes.rfind("\x1a"
                        "more data after it\nFrom sender2@example.com ",
                        0),
            0u)
      << bytes;
}

TEST_F(SaveMessages, BodyLinesBeginningFromAreQuotedInAFromFolderOnly) {
  reset_folder();
  std::string path = write_folder(
      "folders/source", "From a@b Mon Jan  4 10:00:00 1993\nSubject: s\n\nFrom my point of view\n");
  newmbox(reader, path, false);
  ASSERT_EQ(reader.folder.message_count, 1);
  reader.folder.current = 1;
  orv_test::write_file(target_native("ctla"), "\x01\x01\nSubject: old\n\nold\n\x01\x01\n");
  // The two helpers look for the body line with and without the > mark, each anchored to a line
  // start. Requiring one and denying the other also catches a message written twice in different
  // forms. The same message is saved three times, although the first save already marks it
  // deleted.
  auto quoted = [](const std::string& bytes) {
    return bytes.find("\n>From my point of view") != std::string::npos;
  };
  auto as_is = [](const std::string& bytes) {
    return bytes.find("\nFrom my point of view") != std::string::npos;
  };
  EXPECT_EQ(save("=mbox\n"), 1);
  std::string mbox = orv_test::read_file(target_native("mbox"));
  EXPECT_TRUE(quoted(mbox) && !as_is(mbox)) << mbox;
  EXPECT_EQ(save("=ctla\n"), 1);
  std::string ctla = orv_test::read_file(target_native("ctla"));
  EXPECT_TRUE(as_is(ctla) && !quoted(ctla)) << ctla;
  std::string plain = dir.file("notes.txt");
  EXPECT_EQ(save(plain + "\n"), 1);
  std::string text = orv_test::read_file(plain);
  EXPECT_TRUE(as_is(text) && !quoted(text)) << text;
}

TEST_F(SaveMessages, APlainFileGetsNoSeparatorsAndTheMessageSeparatorAfterEach) {
  // The text goes after each message, the last one included, so two messages give two lines of
  // dashes. No From_ line is written to a plain file.
  reader.options.messagesep = "-----\n";
  tag(1), tag(2);
  std::string plain = dir.file("notes.txt");
  EXPECT_EQ(save(plain + "\n"), 1);
  EXPECT_EQ(orv_test::read_file(plain),
            "From: Sender 1 <sender1@example.com>\nSubject: one\nStatus: OR\n\nBody of one\n"
            "-----\n"
            "From: Sender 2 <sender2@example.com>\nSubject: two\nStatus: OR\n\nBody of two\n"
            "-----\n");
  // Reset for the next save.
  EXPECT_FALSE(reader.save_target.plain_file);
  EXPECT_FALSE(reader.save_target.separator.has_value());
}

TEST_F(SaveMessages, TheOpenFolderIsRefusedAndAskedAgain) {
  std::vector<std::string> errors_at_prompt;
  // The error is sampled before each key is read, because the text left at the end need not be the
  // one shown when the folder was refused. The first line typed names the open folder; the empty
  // second line cancels the repeated prompt.
  terminal.before_key = [&] { errors_at_prompt.push_back(reader.screen.error_text); };
  EXPECT_EQ(save(folder + "\n\n"), 0);
  EXPECT_NE(
      std::find(errors_at_prompt.begin(), errors_at_prompt.end(), "Can't save to same folder!"),
      errors_at_prompt.end());
}

TEST_F(SaveMessages, ATargetThatCannotBeAppendedToIsRefused) {
  // The parent directory does not exist, so the file cannot be created. The second newline answers
  // the prompt that follows the refusal.
  std::string blocked = dir.file("no-such-dir/file");
  EXPECT_EQ(save(blocked + "\n\n"), 0);
  EXPECT_EQ(reader.screen.error_text, "Cannot save message to folder " + blocked + "!");
}

TEST_F(SaveMessages, SaveByNameSuggestsTheSendersUserPart) {
  reset_folder();
  // The suggestion is the part before the @, in lower case. The second sender tries to climb out
  // of the folder directory: the slashes and the two leading dots of ../../outside become
  // underscores, giving ___.._outside, a single file name inside that directory.
  open_folder("folders/mixed",
              "From x Mon Jan  4 10:00:00 1993\nFrom: John Smith <John.Smith@host.example>\n"
              "Subject: a\n\nbody\n"
              "From y Mon Jan  4 10:00:00 1993\nFrom: ../../outside@evil\nSubject: b\n\nbody\n");
  reader.options.savename = 1;
  reader.folder.current = 1;
  EXPECT_EQ(save("\n"), 1);  // Return takes the suggestion
  EXPECT_TRUE(std::filesystem::exists(target_native("john.smith")));
  reader.folder.current = 2;
  EXPECT_EQ(save("\n"), 1);
  EXPECT_TRUE(std::filesystem::exists(target_native("___.._outside")));
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/outside"));
}

TEST_F(SaveMessages, EndOfInputEndsThePromptWhateverTheSuggestion) {
  reset_folder();
  // The first sender has no user part: its suggestion is the folder directory, which
  // cannot be appended to, so the prompt comes back; end of input must end it.
  open_folder("folders/odd",
              "From x Mon Jan  4 10:00:00 1993\nFrom: <@example.com>\nSubject: a\n\nbody\n"
              "From y Mon Jan  4 10:00:00 1993\nFrom: Ann <ann@example.com>\nSubject: b\n\nbody\n");
  reader.options.savename = 1;
  struct Row {
    // Each message is tried with no key at all and with Ctrl-D (0x04). The second message has a
    // usable suggestion, ann, which neither ending may accept.
    int message;
    const char* typed;
  } rows[] = {{1, ""}, {1, "\x04"}, {2, ""}, {2, "\x04"}};
  for (const Row& row : rows) {
    reader.folder.current = row.message;
    uint16_t before = status(row.message);
    // Keys left over from the row before would otherwise answer this prompt.
    terminal.keys.clear();
    EXPECT_EQ(save(row.typed), 0) << row.message << " " << int(row.typed[0]);
    EXPECT_EQ(status(row.message), before) << row.message;
  }
  EXPECT_FALSE(std::filesystem::exists(target_native("ann")));
}

TEST_F(SaveMessages, TheEndOfInputTakesNoSuggestion) {
  reader.options.savename = 1;
  uint16_t before = status(2);
  // Unlike a Return, which takes the suggestion, running out of keys must count as a cancel.
  EXPECT_EQ(save(""), 0);  // no key at all: the window's input has ended
  EXPECT_EQ(status(2), before);
  EXPECT_FALSE(std::filesystem::exists(target_native("sender2")));
}

TEST_F(SaveMessages, HelpTextForTheOperation) {
  // The false argument selects the copy wording; the next test sees the save wording in the
  // terminal output.
  EXPECT_EQ(save_help_text(reader, false),
            "\n\r\n\rEnter: <nothing> to not copy your messages"
            "\n\r       '>' to copy your messages to your \"received\" folder (=received)"
            "\n\r       '<' to copy your messages to your \"sent\" folder (=sent)"
            "\n\r       a filename to output as a plain text file"
            "\n\r       =foldername (to save to a folder).\n\r");
}

TEST_F(SaveMessages, UserLevelZeroShowsTheFolderDirectoryFirst) {
  reader.options.userlevel = 0;
  orv_test::write_file(target_native("work"), "From x\n");
  orv_test::write_file(target_native("notes"), "plain\n");
  // Output from opening the folder is dropped so that the searches below see only what the prompt
  // printed. A file that starts with a From line is listed with =, as =work, and the plain one
  // without it.
  terminal.output.clear();
  int redraw = 0;
  terminal.type("\n");
  save_messages(reader, redraw, false, true);
  EXPECT_EQ(redraw, 1);
  EXPECT_NE(terminal.output.find("Contents of your folder directory"), std::string::npos);
  EXPECT_NE(terminal.output.find("=work"), std::string::npos);
  EXPECT_NE(terminal.output.find(" notes"), std::string::npos);
  EXPECT_NE(terminal.output.find("Enter: <nothing> to not save your messages"), std::string::npos);
}

// A folder the save makes is the user's alone, as other mail programs make it; one that
// exists keeps its mode.
TEST_F(SaveMessages, ANewFolderIsMadePrivateAndAnOldOneKeepsItsMode) {
  // Under mask 022 a file created with 0666 would come out as 0644, so finding 0600 proves that
  // the save asks for the narrower mode itself. The mask belongs to the whole process and is put
  // back at the end.
  mode_t old_mask = umask(022);
  // A failed stat gives 0, which matches neither expected mode.
  auto mode_of = [](const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0u;
  };
  EXPECT_EQ(save("=fresh\n"), 1);
  EXPECT_EQ(mode_of(target_native("fresh")), 0600u);
  orv_test::write_file(target_native("shared"), "");
  ::chmod(target_native("shared").c_str(), 0644);
  reader.folder.current = 1;
  EXPECT_EQ(save("=shared\n"), 1);
  EXPECT_EQ(mode_of(target_native("shared")), 0644u);
  umask(old_mask);
}

}  // namespace
}  // namespace orv
