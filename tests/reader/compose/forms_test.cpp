/*
 * Runs forms from the reading of single lines up to the mail that is queued. The first tests check
 * how a line is classified, how wide its fields are and how an answer is fitted in. The others
 * open a folder holding a form letter, queue the keys a user would type, call the reply, and then
 * compare the queued body, the screens and the error text. Keys must be queued before the reply
 * starts, since it reads them as it walks the fields; when they run out, that counts as end of
 * input.
 */
#include "reader/compose/forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/compose/returnadd.h"
#include "reader/core/newmbox.h"
#include "reader/core/reader.h"
#include "reader/screen/text_screen.h"
#include "tests/reader/compose/compose_fixture.h"

namespace orv {
namespace {

// A line without a colon is text, and a colon at the very start makes a multi-line field. "::" is
// the exception: it begins with a colon too, but counts as a field line.
TEST(FormLines, KindsByTheirColons) {
  struct Row {
    const char* line;
    FormLineKind kind;
  };
  const Row rows[] = {
      {"Please fill in this form.", FormLineKind::text},
      {"", FormLineKind::text},
      {":Comments", FormLineKind::multi_line_field},
      {"::", FormLineKind::field_line},
      {"Name: ", FormLineKind::field_line},
      {"Name:   Phone:  ", FormLineKind::field_line},
  };
  for (const Row& row : rows) EXPECT_EQ(form_line_kind(row.line), row.kind) << row.line;
}

// A field is as wide as the blanks after its colon. Where none follow, it gets 78 less the columns
// up to and including the colon: "Date:" takes 5, so 73 are left. In "A:\tB:" the tab runs from
// column 2 to 8, giving A 6, and B's colon ends at 10, giving 68. A prompt longer than that limit
// gives a negative width: 78 - 91 = -13.
TEST(FormLines, FieldPromptsAndWidths) {
  struct Row {
    std::string line;
    std::vector<std::pair<std::string, int>> fields;
  };
  const Row rows[] = {
      {"Name:          Phone:     ", {{"Name", 10}, {"Phone", 5}}},
      {"Reference:text after it", {{"Reference", 68}}},  // colon in column 10, no blank
      {"Date:", {{"Date", 73}}},
      {"Name:\tX", {{"Name", 3}}},        // a tab reaches column 8
      {"A:\tB:", {{"A", 6}, {"B", 68}}},  // the tab counts for the widths after it
      {"Price: $:", {{"Price", 1}, {"$", 69}}},
      {"  Indented:  ", {{"  Indented", 2}}},
      {std::string(90, 'x') + ":", {{std::string(90, 'x'), -13}}},
  };
  for (const Row& row : rows) {
    std::vector<FormField> fields = form_fields(row.line, int(row.fields.size()));
    std::vector<std::pair<std::string, int>> got;
    for (const FormField& f : fields) got.emplace_back(f.prompt, f.width);
    EXPECT_EQ(got, row.fields) << row.line;
  }
  // Asked for more fields than the line has colons: only those it has.
  EXPECT_EQ(form_fields("One: ", 3).size(), 1u);
}

// The prompt, a colon and one blank come before the answer. A shorter answer is padded to the
// width; one of exactly the width gets a blank on top, so that the next prompt doesn't touch it. A
// longer one is cut to the width less one to make room for that blank: 12 characters in a field of
// 10 leave 9. A width of zero or less sets no limit.
TEST(FormLines, AnswersAreCutAndPaddedToTheFieldWidth) {
  struct Row {
    int width;
    const char* answer;
    const char* written;
  };
  const Row rows[] = {
      {10, "Bob", "Name: Bob       "},               // answer and padding fill 10
      {10, "", "Name:           "},                  // 0 + 10
      {10, "0123456789", "Name: 0123456789 "},       // exactly the width: kept, one blank
      {10, "0123456789AB", "Name: 012345678 "},      // longer: cut to 9, one blank
      {1, "xyz", "Name:  "},                         // cut to nothing
      {0, "anything long", "Name: anything long "},  // no width: kept
      {-5, "abc", "Name: abc "},
  };
  for (const Row& row : rows)
    EXPECT_EQ(filled_field({"Name", row.width}, row.answer), row.written)
        << row.width << " " << row.answer;
}

// What counts as the form lies between the two *** lines. The text before and after it has colons
// as well, so it would turn up as extra fields if the limits were missed.
const std::string form_letter =
    "From forms@x.example Mon Jan  4 10:00:00 1993\n"
    "From: Forms Desk <forms@x.example>\n"
    "Subject: Order form\n"
    "Content-Type: mailform\n"
    "\n"
    "Preamble, not part of the form: with colons: here.\n"
    "***\n"
    "Please fill in the fields below.\n"
    "Name:          Phone:     \n"
    ":Comments\n"
    "Thank you.\n"
    "***\n"
    "Rest: not used.\n";

class FormReply : public Compose {
 protected:
  // Replaces whatever folder was open, so a test may call it more than once, and makes the first
  // message current, which is the one the form is taken from.
  void open_folder(const std::string& text) {
    reset_folder();
    newmbox(reader, write_folder("forms", text), false);
    reader.folder.current = 1;
  }
  // All screens joined, so a text is found even if it was later overwritten, and a text not found
  // was on none of the recorded screens.
  std::string screens() const {
    std::string all;
    for (const std::string& s : terminal.screens) all += s;
    return all;
  }
};

TEST_F(FormReply, TheReplyWalksTheFieldsAndSendsTheFilledInForm) {
  open_folder(form_letter);
  // The status bit is set while the folder is read, from the Content-Type line; the reply below
  // depends on it to treat the message as a form.
  ASSERT_NE(reader.folder.message(1)->status & FORM_LETTER, 0);
  reader.compose_headers.cc = reader.compose_headers.expanded_cc =
      "carl@x.example";  // left from before
  std::string cc_shown;
  compose_front.edit_verify = [&](HeaderFields& f) { cc_shown = f.cc; };
  // One answer for each of the two fields, then the lines for :Comments, which a lone dot ends.
  // Both \r and \n end a line there. Phone is 5 wide, so its answer is cut to 4 characters and a
  // blank: "555- ".
  terminal.type("Bob\r555-1234567\rFirst line.\nSecond line.\r.\r");
  EXPECT_TRUE(reply(reader));
  EXPECT_TRUE(terminal.keys.empty());
  EXPECT_EQ(compose_front.verifications, 1);  // straight to About to Send, no editor
  EXPECT_EQ(cc_shown, "carl@x.example");
  EXPECT_EQ(reader.screen.error_text, "Mail queued for sending.");
  std::string sent = queued_data();
  EXPECT_EQ(body_of(sent),
            "Please fill in the fields below.\n"
            "Name: Bob       Phone: 555- \n"
            "First line.\nSecond line.\n"
            "Thank you.\n");
  EXPECT_NE(header_of(sent).find("\nTo: forms@x.example (Forms Desk)\nSubject: Re: Order form\n"),
            std::string::npos)
      << header_of(sent);
  // What the terminal showed: the text lines, the prompts over their underscores.
  std::string shown = screens();
  EXPECT_NE(shown.find("Please fill in the fields below."), std::string::npos);
  // Ten underscores, one for each column of the field's width.
  EXPECT_NE(shown.find("Name: __________"), std::string::npos) << shown;
  EXPECT_NE(shown.find("(Enter as many lines as needed, ending with a '.' by itself on a line)"),
            std::string::npos);
  // The prompt of the multi-line field is neither shown nor sent; the answer takes the place of
  // its whole line.
  EXPECT_EQ(shown.find("Comments"), std::string::npos);
  EXPECT_EQ(shown.find("Preamble"), std::string::npos);
}

// "Ann" has no return after it, so the input ends inside the first answer. What was typed of it is
// dropped, both fields are filled with blanks, and the form is still sent.
TEST_F(FormReply, EndOfInputGivesEmptyAnswersAndEndsTheMultiLineField) {
  open_folder(form_letter);
  terminal.type("Ann");
  EXPECT_TRUE(form_reply(reader, "forms@x.example", "Re: Order form"));
  EXPECT_EQ(body_of(queued_data()),
            "Please fill in the fields below.\nName:           Phone:      \nThank you.\n");
}

// Both messages go through the same reader, so a mode left set by the first would reach the
// second.
TEST_F(FormReply, TheModeOfTheLastCompositionDoesNotCarryOver) {
  // An Extended Mode message the MIME composer left empty is kept, not sent.
  HeaderFields extended;
  extended.to = "bob@x.example";
  extended.subject = "MIME";
  extended.edit = 1;
  extended.extended_mode = 1;
  compose_front.details = extended;
  EXPECT_EQ(send_message(reader, "", "", "", false, false), ComposeResult::one_step);
  ASSERT_TRUE(reader.message_kept);
  // The form reply that follows is a plain message, not a MIME body waiting for its parts.
  open_folder(form_letter);
  terminal.type("Bob\r555-1234567\r.\r");
  EXPECT_TRUE(form_reply(reader, "forms@x.example", "Re: Order form"));
  EXPECT_EQ(reader.screen.error_text, "Mail queued for sending.");
  std::string sent = queued_data();
  EXPECT_EQ(header_of(sent).find("MIME-Version"), std::string::npos) << header_of(sent);
  EXPECT_EQ(body_of(sent),
            "Please fill in the fields below.\nName: Bob       Phone: 555- \nThank you.\n");
}

TEST_F(FormReply, BadFormsSendNothing) {
  struct Row {
    const char* name;
    std::string folder;
    const char* error;
  };
  // Ends without an empty line, so the last row, which adds nothing, has a header and no body. The
  // other rows add the empty line themselves.
  const std::string header = "From: f@x.example\nSubject: s\nContent-Type: mailform\n";
  const Row rows[] = {
      {"no *** line", "From f@x Mon Jan  4 10:00:00 1993\n" + header + "\nNo form here.\n",
       "Badly constructed form.  Can't reply!"},
      {"no *** before the next message",
       "From f@x Mon Jan  4 10:00:00 1993\n" + header + "\nText\n\n" +
           "From g@x Mon Jan  4 10:00:00 1993\nSubject: next\n\n***\nName: \n***\n",
       "Badly constructed form.  Can't reply!"},
      {"no body", "From f@x Mon Jan  4 10:00:00 1993\n" + header, "No form in this message!?"},
  };
  for (const Row& row : rows) {
    reader.screen.clear_error();
    // In the second row the following message holds a complete form. The search for *** has to
    // stop where the current message ends, or that form would be answered instead.
    open_folder(row.folder);
    terminal.keys.clear();
    EXPECT_FALSE(form_reply(reader, "f@x.example", "Re: s")) << row.name;
    EXPECT_EQ(reader.screen.error_text, row.error) << row.name;
    EXPECT_EQ(compose_front.verifications, 0) << row.name;
    // The spool directory doesn't exist until something is queued, so its absence shows that
    // nothing was, in this row or an earlier one.
    EXPECT_FALSE(std::filesystem::exists(reader.paths.spool_dir)) << row.name;
  }
}

// A missing closing line is accepted, unlike a missing opening one. The form then stops at the
// next message's From line, so no text of another message is sent. It has no fields, so no keys
// are queued.
TEST_F(FormReply, AFormWithoutItsClosingLineEndsWithItsMessage) {
  open_folder(
      "From f@x Mon Jan  4 10:00:00 1993\nSubject: s\nContent-Type: mailform\n\n"
      "***\nOnly text.\n"
      "From g@x Mon Jan  4 10:00:00 1993\nSubject: private\n\nNot for the form.\n");
  EXPECT_TRUE(form_reply(reader, "f@x.example", "Re: s"));
  EXPECT_EQ(body_of(queued_data()), "Only text.\n");
}

TEST_F(FormReply, TheFormFileIsMadeFreshForTheUserOnly) {
  open_folder(form_letter);
  const std::string form = dir.path() + "/tmp/tmpform.tmp";
  const std::string elsewhere = dir.path() + "/elsewhere";
  orv_test::write_file(elsewhere, "not to be touched\n");
  // The form's path already exists as a link to another file. Writing through it would change that
  // file, so its text is compared afterwards.
  std::filesystem::create_symlink(elsewhere, form);
  compose_front.verify = {2};  // cancel: the form stays as the kept message
  terminal.type("Bob\r1\r.\r");
  form_reply(reader, "f@x.example", "Re: s");
  EXPECT_EQ(orv_test::read_file(elsewhere), "not to be touched\n");
  struct stat st {};
  const std::string kept = dir.path() + "/tmp/tmpmail.tmp";
  // lstat looks at the path itself; stat would follow a link and report on its target, and the
  // check for a regular file would then prove nothing.
  ASSERT_EQ(::lstat(kept.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace orv
