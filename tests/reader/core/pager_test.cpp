/*
 * Drives show_message with queued keys and checks the screens it leaves, the key it returns and
 * the calls that reach the front end. A fixture test writes a folder, opens it, sets options or
 * the front end's answers, and calls show(); the recorded screens, questions and viewed file then
 * tell what happened. The plain tests call format_screen_line and the weed list functions
 * directly. The corpus tests open a real mail archive from a separate directory, so they depend on
 * its being there.
 */
#include "reader/core/pager.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/text/utf8.h"
#include "tests/reader/core/screen_fixture.h"
#include "tests/support/text_shape.h"

namespace orv {
namespace {

class Pager : public ScreenFixture {
 protected:
  // Shows message n with the keys queued; returns what show_message returned.
  int show(int n, std::string_view keys) {
    // Unused keys and the screens of an earlier call are dropped, so terminal.screens[0] is the
    // first screen of this message.
    terminal.keys.clear();
    terminal.screens.clear();
    terminal.type(keys);
    reader.folder.current = n;
    return show_message(reader, n);
  }
  std::string all_screens() const {
    // Joined with nothing between them, and a line that stays in view may occur in several
    // screens. That is enough to ask whether a text appears, but not how often.
    std::string s;
    for (const std::string& screen : terminal.screens) s += screen;
    return s;
  }
  static bool has(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
  }
};

TEST_F(Pager, ShortMessageHasOnlyTheCommandPrompt) {
  open(write_folder("f", make_message(1, 4)));
  EXPECT_EQ(show(1, "x"), 'x');
  ASSERT_EQ(terminal.screens.size(), 1u);
  // This reference is good only until the next show(), which clears the screens, so the checks on
  // it come first.
  const std::string& screen = terminal.screens[0];
  EXPECT_EQ(QueuedTerminal::last_line(screen), " Command ('i' to return to index):");
  EXPECT_TRUE(has(screen, "Body line 4"));
  EXPECT_TRUE(has(screen, "Subject: Subject 1"));
  EXPECT_FALSE(has(screen, "From: Sender"));  // weeded
  // i, q and the end of input all give 0, whereas x above comes back as itself.
  EXPECT_EQ(show(1, "i"), 0);
  EXPECT_EQ(show(1, "q"), 0);
  EXPECT_EQ(show(1, ""), 0);  // input ended
}

TEST_F(Pager, TitleLine) {
  open(write_folder("f", make_message(1, 1) + make_message(2, 1)));
  reader.folder.message(2)->status |= DELETED;
  show(2, "i");
  // The status word takes the place of "Message", and the date is pushed to the right edge so that
  // the row fills 80 columns. The caption repeats the left part, 28 characters here, and ends with
  // the page number instead of the date.
  std::string title = terminal.row(1);
  EXPECT_TRUE(title.starts_with("[deleted] 2/2  From Sender 2")) << title;
  EXPECT_TRUE(title.ends_with("  Feb 9 '0 at 3:44 pm -0500")) << title;
  EXPECT_EQ(title.size(), 80u);
  EXPECT_EQ(front.terminal_caption.substr(0, 28), "[deleted] 2/2  From Sender 2");
  EXPECT_TRUE(front.terminal_caption.ends_with("  Page 1"));
}

TEST_F(Pager, SubjectAddresseeAndNotesWhenTheirHeadersAreWeeded) {
  // With Subject and To weeded, the title block has to carry them: (80 - 9) / 2 gives 35 blanks
  // before the subject, and the addressee and the notes follow in rows 4 and 6.
  add_weed_words(reader, reader.options.weedout, "Subject: To:");
  open(write_folder("f", make_message(1, 1)));
  reader.folder.message(1)->status |= PRIVATE | URGENT | EXPIRED;
  show(1, "i");
  std::string subject = "Subject 1";
  EXPECT_EQ(terminal.row(2), std::string((80 - subject.size()) / 2, ' ') + subject);
  EXPECT_EQ(terminal.row(3), "");
  EXPECT_EQ(terminal.row(4), "(message addressed to joe@example.com)");
  EXPECT_EQ(terminal.row(6), "(** This message is tagged Private, Urgent, and has Expired **)");
}

TEST_F(Pager, NotesTable) {
  // Here Subject and To are not weeded, so the note stands in row 4. Two tags are joined by "and";
  // Expired is a clause of its own, set off by a comma when a tag comes before it.
  struct Row {
    uint16_t status;
    const char* note;
  } rows[] = {
      {CONFIDENTIAL, "(** This message is tagged Company Confidential **)"},
      {PRIVATE | URGENT, "(** This message is tagged Private and Urgent **)"},
      {URGENT, "(** This message is tagged Urgent **)"},
      {URGENT | EXPIRED, "(** This message is tagged Urgent, and has Expired **)"},
      {EXPIRED, "(** This message has Expired **)"},
  };
  open(write_folder("f", make_message(1, 1)));
  for (const Row& r : rows) {
    // Assigned, not or-ed in, so that no flag of an earlier row is left over.
    reader.folder.message(1)->status = r.status;
    show(1, "i");
    EXPECT_EQ(terminal.row(4), r.note);
  }
}

TEST_F(Pager, BodyLinesAreShownAsTheyAre) {
  // A body line beginning "From " is text; a Ctrl-Z shows as ^Z and does not end the message;
  // a line of 600 characters counts as two, so the next message's separator stays out of view.
  open(write_folder("f", make_message(1, 0) +
                             "before\nFrom here on it is a body\nafter\x1a"
                             "Z\n" +
                             std::string(600, 'w') + "\nlast\n" + make_message(2, 0)));
  // Two messages, not three: the body line "From here" has not been taken for a separator.
  ASSERT_EQ(reader.folder.message_count, 2);
  show(1, "i");
  std::string screen = all_screens();
  EXPECT_TRUE(has(screen, "before\nFrom here on it is a body\nafter^ZZ\n")) << screen;
  EXPECT_TRUE(has(screen, "last")) << screen;
  EXPECT_FALSE(has(screen, "sender2")) << screen;
}

TEST_F(Pager, ControlCharactersAreShownWithACaret) {
  // The letter after the caret is the code with bit 0x40 flipped: 0x07 becomes 0x47, a G, and 0x7f
  // becomes 0x3f, the question mark.
  open(write_folder("f", make_message(1, 0) + "ring\x07the bell\x7f and\x01 more\n"));
  show(1, "i");
  EXPECT_TRUE(has(terminal.screens.at(0), "ring^Gthe bell^? and^A more")) << terminal.screens[0];
}

// Today's mail: encoded header words and a quoted-printable UTF-8 body.
TEST_F(Pager, EncodedHeadersAndAQuotedPrintableBodyShowTheirCharacters) {
  // =46 is an F, encoded so that the body line cannot be mistaken for a separator in the folder.
  // The = at the end of a line is a soft break and disappears together with the line end, which
  // joins "brok" and "en".
  std::string m =
      "From bm@example.de Wed Feb  9 15:44:05 2000\n"
      "From: =?UTF-8?Q?Bj=C3=B6rn_M=C3=BCller?= <bm@example.de>\n"
      "To: joe@example.com\n"
      "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe_aus_M=C3=BCnchen?=\n"
      "X-Note: =?ISO-8859-1?Q?na=EFve?=\n"
      "Date: Wed, 9 Feb 2000 15:44:05 -0500\n"
      "MIME-Version: 1.0\n"
      "Content-Type: text/plain;\n charset=\"utf-8\"\n"
      "Content-Transfer-Encoding: quoted-printable\n"
      "\n"
      "Sch=C3=B6ne Gr=C3=BC=C3=9Fe, a long line that goes on and on and is softly brok=\n"
      "en here.\n"
      "=46rom the team: =E6=97=A5=E6=9C=AC\n";
  open(write_folder("f", m));
  ASSERT_EQ(reader.folder.message_count, 1);
  EXPECT_EQ(reader.folder.message(1)->content_kind, PLAIN_TEXT);
  show(1, "i");
  const std::string& screen = terminal.screens.at(0);
  EXPECT_TRUE(terminal.row(1).starts_with("Message 1/1  From Björn Müller")) << screen;
  EXPECT_TRUE(has(screen, "Grüße aus München")) << screen;  // the title's subject
  EXPECT_TRUE(has(screen, "X-Note: naïve")) << screen;
  EXPECT_TRUE(has(screen,
                  "Schöne Grüße, a long line that goes on and on and is softly broken "
                  "here.\nFrom the team: 日本"))
      << screen;
  EXPECT_FALSE(has(screen, "=C3")) << screen;
  // Counted in columns: ö and ü take two bytes each in UTF-8, so the row is longer than 80 bytes.
  EXPECT_EQ(platform::text::text_width(terminal.row(1)), 80) << terminal.row(1);
  // The folder keeps its bytes.
  EXPECT_EQ(orv_test::read_file(reader.folder.folder_name), m);
}

// A header whose encoded words are split over folded lines (a character cut between two of
// them) is decoded whole, as the index decodes it; invalid bytes never reach the screen.
TEST_F(Pager, FoldedHeadersAreDecodedUnfolded) {
  // The ö of größer is the bytes C3 B6, and C3 ends one encoded word while B6 begins the next.
  // Converting each word alone would give two invalid bytes, so the words have to be joined as
  // bytes first. The fold between them goes away too.
  std::string m =
      "From bm@example.de Wed Feb  9 15:44:05 2000\n"
      "X-Topic: =?UTF-8?B?TcO8bmNoZW4gdW5kIEvDtmxu?= =?UTF-8?Q?_sind_gr=C3?=\n"
      " =?UTF-8?Q?=B6=C3=9Fer?= als Bonn\n"
      "X-Plain: one\n"
      "  two\n"
      "X-Raw: caf\xe9 \xff\n"
      "\n"
      "body \xc3\n";
  open(write_folder("f", m));
  show(1, "i");
  const std::string& screen = terminal.screens.at(0);
  EXPECT_TRUE(has(screen, "X-Topic: München und Köln sind größer als Bonn\n")) << screen;
  EXPECT_TRUE(has(screen, "X-Plain: one\n  two\n")) << screen;  // nothing encoded: as it stands
  // Each of the two invalid bytes gives one U+FFFD, and the blank between them stays.
  EXPECT_TRUE(has(screen, "X-Raw: caf\uFFFD \uFFFD\n")) << screen;
  EXPECT_TRUE(has(screen, "body \uFFFD\n")) << screen;
}

TEST_F(Pager, BodiesInOtherCharsetsAndBase64) {
  // In the base64 row the first line has 7 characters, so the group 5g0K is split by the line
  // break. It decodes to E6 0D 0A, the last letter of the first word and its CR LF. A decoder that
  // took each line alone would lose them.
  const struct {
    const char* name;
    std::string header;
    std::string body;
    std::string shown;
  } rows[] = {
      {"8-bit ISO-8859-1", "Content-Type: text/plain; charset=ISO-8859-1", "Caf\xE9 cr\xE8me\n",
       "Café crème"},
      {"8-bit windows-1251", "Content-Type: text/plain; charset=windows-1251",
       "\xCF\xF0\xE8\xE2\xE5\xF2\n", "Привет"},
      {"base64 ISO-8859-2",
       "Content-Type: text/plain; charset=iso-8859-2\n"
       "Content-Transfer-Encoding: base64",
       "r/Oz5g0\nKemG/87PmDQo=\n", "Żółć\nzażółć\n"},  // raw lines cut inside a text line
      {"no character set, quoted-printable", "Content-Transfer-Encoding: Quoted-Printable",
       "a=3Db\n", "a=b"},
      {"raw UTF-8 without a character set is shown", "", "Grüße\n", "Grüße"},
      {"a From line of an 8-bit body is text like any other",
       "Content-Type: text/plain; charset=ISO-8859-1", "\xE9t\xE9\nFrom here\nend\n",
       "été\nFrom here\nend"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::string m = make_message(1, 0, row.header) + row.body;
    if (row.header.empty()) m = make_message(1, 0) + row.body;
    open(write_folder("f", m));
    show(1, "i");
    EXPECT_TRUE(has(terminal.screens.at(0), row.shown)) << terminal.screens.at(0);
  }
}

TEST_F(Pager, FormLetterShowsItsSecondAndFourthSections) {
  // The three *** lines make four sections: the header with the intro, "first shown", "hidden
  // part" and "last shown".
  std::string form = make_message(1, 0, "Content-Type: mailform") +
                     "intro\n***\nfirst shown\n***\nhidden part\n***\nlast shown\n";
  open(write_folder("f", form));
  ASSERT_TRUE(reader.folder.message(1)->status & FORM_LETTER);
  show(1, "i");
  std::string screen = terminal.screens.at(0);
  EXPECT_TRUE(terminal.row(1).starts_with("Form 1/1")) << terminal.row(1);
  EXPECT_TRUE(has(screen, "first shown"));
  EXPECT_TRUE(has(screen, "last shown"));
  EXPECT_FALSE(has(screen, "intro"));
  EXPECT_FALSE(has(screen, "hidden part"));
  EXPECT_FALSE(has(screen, "Subject: Subject 1"));  // the header is in the first section
  std::string rule(78, '-');
  size_t rules = 0;
  // The search moves on by one character, so a longer run of dashes would match more than once, 79
  // dashes twice. Three rules therefore give 3 only if each is exactly 78 long.
  for (size_t at = screen.find(rule); at != std::string::npos; at = screen.find(rule, at + 1))
    ++rules;
  EXPECT_EQ(rules, 3u);
  // Without weeding the form is shown whole.
  show_message_unweeded(reader, 1);
  EXPECT_TRUE(has(terminal.screens.back(), "hidden part"));
}

TEST_F(Pager, MorePromptsByUserLevel) {
  // The prompts fit totals of 66 and 25 lines, six more than the body lines asked for. With 24
  // lines read, 24 * 100 / 66 gives 36 and 24 * 100 / 25 gives 96, rounded down. The second
  // message also leaves exactly one line, for the singular wording.
  open(write_folder("f", make_message(1, 60) + make_message(2, 19)));
  const char* level_prompts[] = {
      " There are 42 lines left (36%). Press <space> for more, or 'i' to return.",
      " 42 lines more (36%). Press <space> for more, 'i' to return.",
      " 42 lines more (you've seen 36%)",
  };
  for (int level = 0; level < 3; ++level) {
    reader.options.userlevel = level;
    EXPECT_EQ(show(1, "i"), 0);
    ASSERT_EQ(terminal.screens.size(), 1u);
    EXPECT_EQ(QueuedTerminal::last_line(terminal.screens[0]), level_prompts[level]);
  }
  reader.options.userlevel = 0;
  show(2, "i");
  EXPECT_EQ(QueuedTerminal::last_line(terminal.screens.at(0)),
            " There is 1 line left (96%). Press <space> for more, or 'i' to return.");
}

TEST_F(Pager, SpaceGivesAScreenEnterOneLine) {
  open(write_folder("f", make_message(1, 60)));
  // The lines left go 42, 41, 16, 0: Enter takes one, the first space 25 and the second the
  // remaining 16. The k then answers the command prompt and is returned.
  EXPECT_EQ(show(1, "\r  k"), 'k');
  ASSERT_EQ(terminal.screens.size(), 4u);
  // After Enter one more line came: 41 left.
  EXPECT_TRUE(QueuedTerminal::last_line(terminal.screens[1]).starts_with(" There are 41 lines"));
  EXPECT_TRUE(has(terminal.screens[1], "Body line 18\n")) << terminal.screens[1];
  // After the space a whole screen (25 lines) more.
  EXPECT_TRUE(QueuedTerminal::last_line(terminal.screens[2]).starts_with(" There are 16 lines"))
      << terminal.screens[2];
  EXPECT_EQ(QueuedTerminal::last_line(terminal.screens[3]), " Command ('i' to return to index):");
  EXPECT_TRUE(has(terminal.screens[3], "Body line 60"));
}

TEST_F(Pager, ClearingModeStartsEachPageOnAClearScreen) {
  reader.options.clear_pages = 1;
  open(write_folder("f", make_message(1, 60)));
  show(1, " i");
  ASSERT_GE(terminal.screens.size(), 2u);
  EXPECT_FALSE(has(terminal.screens[1], "Body line 17\n"));
  EXPECT_TRUE(has(terminal.screens[1], "Body line 19\n"));
  EXPECT_TRUE(front.terminal_caption.ends_with("  Page 2")) << front.terminal_caption;
}

TEST(FormatScreenLine, Table) {
  // rest is what the cursor still holds for the next call. A finished row ends in LF CR, but
  // running out of text adds no line end. A CR finishes a row alone, so "abc\r\ndef" leaves the LF
  // in the rest. A caret pair needs two columns: at width 4, "abc" leaves only one, and the
  // control character waits for the next row.
  struct Row {
    const char* name;
    std::string text;
    int width;
    std::string out;
    std::string rest;
    bool form_feed;
  } rows[] = {
      {"line end", "abc\ndef", 80, "abc\n\r", "def", false},
      {"carriage return", "abc\r\ndef", 80, "abc\n\r", "\ndef", false},
      {"width reached takes the line end", "abcd\nx", 4, "abcd\n\r", "x", false},
      {"width reached mid line", "abcdef", 4, "abcd\n\r", "ef", false},
      {"tab to the next stop", "a\tb\n", 80, "a       b\n\r", "", false},
      {"tab that does not fit", "abcdef\tb", 7, "abcdef\n\r", "\tb", false},
      {"control character", "a\x07z", 80, "a^Gz", "", false},
      {"delete", "a\x7fz", 80, "a^?z", "", false},
      {"caret pair does not fit", "abc\x07", 4, "abc\n\r", "\x07", false},
      {"form feed", "ab\f\ncd", 80, "ab", "cd", true},
      {"end of text", "abc", 80, "abc", "", false},
      {"UTF-8 takes columns, not bytes", "Grüße\n", 5, "Grüße\n\r", "", false},
      {"a wide character that does not fit", "ab日", 3, "ab\n\r", "日", false},
      {"a combining mark takes no column", "e\xCC\x81xy", 2, "e\xCC\x81x\n\r", "y", false},
      {"a byte that is no UTF-8 is a question mark", "caf\xE9!", 80, "caf?!", "", false},
      {"C1 and bidi controls are question marks", "a\xC2\x9B\u202Eb\u2066\u200E", 80, "a??b??", "",
       false},
      // A full line breaks after its last word that fits; the blanks at the break go.
      {"a word that does not fit goes to the next line", "zeige ihnen", 8, "zeige\n\r", "ihnen",
       false},
      {"the width ends on a word's last letter", "zeige  ihnen", 5, "zeige\n\r", "ihnen", false},
      {"blanks at the break before the line end", "abcd  \nx", 4, "abcd\n\r", "x", false},
      {"the last of several blanks", "a bc def", 6, "a bc\n\r", "def", false},
      {"a tab is a place to break", "ab\tcdefghijk", 12, "ab\n\r", "cdefghijk", false},
      {"leading blanks are no break", "   abcdef", 6, "   abc\n\r", "def", false},
      {"a wide character after a blank", "ab 日本", 4, "ab\n\r", "日本", false},
      {"a caret pair after a blank", "ab \x01\x02", 4, "ab\n\r", "\x01\x02", false},
  };
  // Two rows show how a full line is handled. "a bc def" at width 6 is full after the d, so the
  // row goes back to "a bc" and def is left whole for the next one. "abcd\nx" at width 4 is full
  // just before the line end, which is taken as well; left in the rest, it would give an empty
  // row.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The call moves this view forward over what it has used, while r.text stays as it is.
    std::string_view cursor = r.text;
    std::string out;
    // The result is true only for the form feed row, where the form feed and the LF after it are
    // both used up and no row end is written.
    EXPECT_EQ(format_screen_line(cursor, out, r.width), r.form_feed);
    EXPECT_EQ(out, r.out);
    EXPECT_EQ(std::string(cursor), r.rest);
  }
}

TEST_F(Pager, MultiMediaMessageGoesToTheViewer) {
  std::string mime =
      make_message(1, 0, "MIME-Version: 1.0\nContent-Type: image/gif") + "R0lGODlh\n";
  open(write_folder("f", mime + make_message(2, 1)));
  ASSERT_EQ(reader.folder.message(1)->content_kind, NEEDS_MIME_VIEWER);
  front.multimedia = 1;
  // The end of input gives 0 as well, so the 0 alone does not prove that the viewer took the
  // message. The viewed list and the absence of screens do.
  EXPECT_EQ(show(1, ""), 0);
  EXPECT_EQ(reader.screen.error_text, "");
  ASSERT_EQ(front.questions, std::vector<std::string>{"QUERYBOX"});
  ASSERT_EQ(front.viewed.size(), 1u);
  EXPECT_EQ(front.viewed[0], mime_temp_file_name(reader.options.tmpdir.expanded));
  EXPECT_TRUE(front.viewed[0].ends_with("\\tarvo.tmp"));
  // The viewer gets the message without its first line, the separator that belongs to the folder.
  std::string expected = mime.substr(mime.find('\n') + 1);
  EXPECT_EQ(front.viewed_text, expected);
  EXPECT_TRUE(terminal.screens.empty());  // no prompt: the display ended

  // Answering No shows it as text; NOTARVO skips the question.
  front.multimedia = 0;
  // Questions add up from one show() to the next, so the list is emptied before each call whose
  // questions are counted.
  front.questions.clear();
  show(1, "i");
  EXPECT_EQ(front.questions.size(), 1u);
  EXPECT_TRUE(has(terminal.screens.at(0), "R0lGODlh"));
  reader.environment.variables["NOTARVO"] = "";
  front.questions.clear();
  show(1, "i");
  EXPECT_TRUE(front.questions.empty());
  EXPECT_TRUE(has(terminal.screens.at(0), "R0lGODlh"));
}

// Lines far longer than the pieces the message is read in (bounded memory) reach the viewer
// whole, also one that ends right where a piece does, and the message ends where it ends.
TEST_F(Pager, LongLinesReachTheViewerWhole) {
  std::string body;
  // The lengths are 65408, 65409 and 200000. Modulo 26 they give 18, 19 and 8, so the lines
  // consist of s, t and i, and a piece that lands in the wrong line can be told by its letter.
  for (size_t length : {size_t(511 * 128), size_t(511 * 128 + 1), size_t(200000)})
    body += std::string(length, char('a' + length % 26)) + "\n";
  body += std::string(511 * 128, 'c') + "\r\nlast\n";
  std::string mime = make_message(1, 0, "MIME-Version: 1.0\nContent-Type: image/gif") + body;
  open(write_folder("f", mime + make_message(2, 1)));
  ASSERT_EQ(reader.folder.message_count, 2);
  front.multimedia = 1;
  EXPECT_EQ(show(1, ""), 0);
  ASSERT_EQ(front.viewed.size(), 1u);
  std::string expected = mime.substr(mime.find('\n') + 1);
  // The viewer's text has LF line ends, so the one CR in the message has to be gone. It stands
  // right after 65408 characters, where the CR LF meets the end of a piece.
  expected.replace(expected.find("\r\nlast"), 2, "\n");
  EXPECT_EQ(front.viewed_text.size(), expected.size());
  size_t differ = 0;
  // The first difference is searched for by hand, since EXPECT_EQ on the texts would print both,
  // nearly 400,000 characters each. The failure message shows 60 characters, starting 20 before
  // the difference; the comparison with 20 keeps the unsigned subtraction from wrapping below
  // zero.
  while (differ < expected.size() && differ < front.viewed_text.size() &&
         expected[differ] == front.viewed_text[differ])
    ++differ;
  EXPECT_TRUE(front.viewed_text == expected)
      << "first difference at " << differ << ": "
      << front.viewed_text.substr(differ > 20 ? differ - 20 : 0, 60);
}

// The same in the pager: the line after a long one that ends where a piece does is shown, and
// the next message is not.
TEST_F(Pager, TheLineAfterALongOneIsShownAndTheMessageEndsThere) {
  open(write_folder(
      "f", make_message(1, 0) + std::string(511 * 128, 'c') + "\r\nlast\n" + make_message(2, 0)));
  ASSERT_EQ(reader.folder.message_count, 2);
  // 65408 characters at 80 to a row make 818 rows, about 33 screens of 25, so 60 spaces reach the
  // end of the message.
  show(1, std::string(60, ' '));
  std::string screen = all_screens();
  EXPECT_TRUE(has(screen, "\nlast\n"));
  EXPECT_FALSE(has(screen, "sender2"));
}

TEST_F(Pager, ViewerTempFileIsNotWrittenThroughALink) {
  std::string mime = make_message(1, 0, "Content-Type: image/gif") + "data\n";
  open(write_folder("f", mime));
  std::string victim = dir.file("victim");
  orv_test::write_file(victim, "keep me");
  // The name of the temporary file can be known beforehand, so a link may already stand there.
  // Writing through it would overwrite victim. The display must leave that file alone and still
  // give the viewer the full text.
  std::string temp =
      RecordingFrontEnd::platform_path(mime_temp_file_name(reader.options.tmpdir.expanded));
  // symlink fails if the name exists, so this also shows that no temporary file was there before.
  ASSERT_EQ(symlink(victim.c_str(), temp.c_str()), 0);
  front.multimedia = 1;
  show(1, "");
  EXPECT_EQ(orv_test::read_file(victim), "keep me");
  EXPECT_EQ(front.viewed_text, mime.substr(mime.find('\n') + 1));
}

TEST_F(Pager, PgpAndPemAreAskedAndShownAsText) {
  // Neither block has its END line: the BEGIN line is enough to set the content kind when the
  // folder is opened.
  std::string pgp = make_message(1, 0) + "-----BEGIN PGP MESSAGE-----\nhQEMA\n";
  std::string pem = make_message(2, 0) + "-----BEGIN PRIVACY-ENHANCED MESSAGE-----\nxyz\n";
  open(write_folder("f", pgp + pem));
  ASSERT_EQ(reader.folder.message(1)->content_kind, PGP_BLOCK);
  ASSERT_EQ(reader.folder.message(2)->content_kind, PEM_BLOCK);
  // Both answers bring the question once, then the text on the screen, and neither starts the
  // viewer.
  for (int answer : {0, 2}) {
    front.pgp = answer;
    front.questions.clear();
    show(1, "i");
    EXPECT_EQ(front.questions, std::vector<std::string>{"PGPBOX"});
    EXPECT_TRUE(has(terminal.screens.at(0), "hQEMA"));
    EXPECT_TRUE(front.viewed.empty());
  }
  front.pem = 3;
  front.questions.clear();
  show(2, "i");
  EXPECT_EQ(front.questions, std::vector<std::string>{"PEMBOX"});
  EXPECT_TRUE(has(terminal.screens.at(0), "xyz"));
}

class CorpusPager : public Pager {
 protected:
  // Without a corpus no folder is opened, so each test has to begin with ORV_REQUIRE_CORPUS before
  // it touches a message.
  void SetUp() override {
    Pager::SetUp();
    if (orv_test::corpus_dir().empty()) return;
    open(orv_test::corpus_dir() + "/mbox/list-archive.mbox");
  }
};

TEST_F(CorpusPager, WeedsReceivedLinesAndTheirContinuations) {
  ORV_REQUIRE_CORPUS();
  ASSERT_EQ(reader.folder.message_count, 45);
  show(24, "i");
  std::string screen = terminal.screens.at(0);
  EXPECT_TRUE(terminal.row(1).starts_with("Message 24/45  From Cristy")) << terminal.row(1);
  EXPECT_FALSE(has(screen, "Received:"));
  EXPECT_FALSE(has(screen, "by mystic.es.dupont.com"));  // a continuation line
  EXPECT_FALSE(has(screen, "Message-Id:"));
  EXPECT_FALSE(has(screen, "Status:"));
  EXPECT_TRUE(has(screen, "Date: Wed, 14 Jun 2000 12:25:34 -0400 (EDT)"));
  EXPECT_TRUE(has(screen, "Subject: Re: your mail"));
  EXPECT_TRUE(has(screen, "so it's hard to keep track..."));
  EXPECT_EQ(QueuedTerminal::last_line(screen), " Command ('i' to return to index):");
  // Showing the message must clear both flags, not only NEW.
  EXPECT_EQ(reader.folder.message(24)->status & (NEW | UNREAD), 0);
}

TEST_F(CorpusPager, PagesThroughALongMessage) {
  ORV_REQUIRE_CORPUS();
  int longest = 1;
  // Among equally long messages the first is kept.
  for (int n = 1; n <= reader.folder.message_count; ++n)
    if (reader.folder.message(n)->lines > reader.folder.message(longest)->lines) longest = n;
  const int total = reader.folder.message(longest)->lines;
  ASSERT_GT(total, 200);
  front.multimedia = 0;
  // At 25 lines for each space, 40 spaces cover about 1000 lines.
  show(longest, std::string(40, ' ') + "i");
  ASSERT_GT(terminal.screens.size(), 5u);
  // Each {9+} stands for a run of digits. has_shape puts the two runs into m, which is read below
  // as the lines left and the percentage.
  const char* more =
      " There are {9+} lines left ({9+}%). Press <space> for more, or 'i' to return.";
  int previous_left = total;
  size_t prompts = 0;
  for (const std::string& s : terminal.screens) {
    std::string last = QueuedTerminal::last_line(s);
    std::vector<std::string> m;
    // The first screen without this prompt must show the command prompt, and later screens are not
    // looked at.
    if (!orv_test::has_shape(last, more, &m)) {
      EXPECT_EQ(last, " Command ('i' to return to index):");
      break;
    }
    ++prompts;
    int left = std::stoi(m[0]), percent = std::stoi(m[1]);
    EXPECT_LT(left, previous_left);
    EXPECT_EQ(percent, (total - left) * 100 / total);
    previous_left = left;
  }
  // One prompt fewer than total / 25 is accepted, because the last lines come with the command
  // prompt: 201 lines need at least 7.
  EXPECT_GE(prompts, static_cast<size_t>(total / 25 - 1));
  // Screens 0 to prompts - 1 had the other prompt, so this index is the screen that ended the
  // loop. If the loop ran out of screens instead, at() throws and the test fails.
  EXPECT_EQ(QueuedTerminal::last_line(terminal.screens.at(prompts)),
            " Command ('i' to return to index):");
}

TEST_F(CorpusPager, LongLinesAreCutAt80Columns) {
  ORV_REQUIRE_CORPUS();
  front.multimedia = 0;
  show(1, std::string(10, ' ') + "i");
  for (const std::string& s : terminal.screens) {
    size_t start = 0;
    // Measures in bytes from one line end to the next. What follows the last LF, such as the
    // prompt, is not measured.
    for (size_t end = s.find('\n'); end != std::string::npos; end = s.find('\n', start)) {
      EXPECT_LE(end - start, 80u);
      start = end + 1;
    }
  }
}

TEST(WeedList, WordsMarkersAndBlanks) {
  Reader reader;
  std::vector<std::string> weeds;
  load_default_weeds(weeds);
  ASSERT_EQ(weeds.size(), 12u);
  EXPECT_EQ(weeds.back(), "*end-of-defaults*");
  // Commas, blanks and tabs part the words, quotes are taken off, and an underscore becomes a
  // blank. The end marker stops the reading and is not stored, so 12 defaults and 3 words make 15.
  add_weed_words(reader, weeds, "X-Foo:, \"X-Bar:\"\t'Old_Header:' *end-of-user-headers* X-Baz:");
  ASSERT_EQ(weeds.size(), 15u);
  EXPECT_EQ(weeds[12], "X-Foo:");
  EXPECT_EQ(weeds[14], "Old Header:");
  // An entry matches when the header line begins with it, whatever follows, and upper and lower
  // case differ.
  EXPECT_TRUE(weeded(weeds, "Old Header: 1"));
  EXPECT_TRUE(weeded(weeds, "Received: from x"));
  EXPECT_TRUE(weeded(weeds, "*end-of-defaults* is matched like any entry"));
  EXPECT_FALSE(weeded(weeds, "X-Baz: not added"));
  EXPECT_FALSE(weeded(weeds, "received: case counts"));
}

TEST(WeedListDeathTest, The151stEntryEndsTheProgram) {
  Reader reader;
  std::vector<std::string> weeds;
  load_default_weeds(weeds);
  std::string words;
  // 12 defaults and 138 words make 150, the most the list takes. The blank after the last word
  // adds no entry.
  for (int i = 0; i < 138; ++i) words += "X-" + std::to_string(i) + ": ";
  add_weed_words(reader, weeds, words);
  ASSERT_EQ(weeds.size(), 150u);
  // The words go to the terminal window, which a test has not got: only the end is seen.
  EXPECT_EXIT(add_weed_words(reader, weeds, "X-One-Too-Many:"), ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace orv
