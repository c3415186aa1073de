/*
 * Drives the header edit screen with queued keys and checks the headers, the recorded screens and
 * the messages it leaves. It begins with the date arithmetic behind the expiry header, since later
 * tests use days_ahead for their expected values. The fixture starts from a known recipient and
 * subject; its edit helper runs the editor until the keys run out or one of them leaves it. Single
 * prompts and rules are then called directly, and the last test takes edited headers all the way
 * into a queued message and its saved copy.
 */
#include "reader/compose/header_editor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "reader/compose/compose.h"
#include "reader/compose/expiry.h"
#include "reader/core/expires.h"
#include "reader/core/message_header.h"
#include "reader/core/reader.h"
#include "tests/reader/compose/compose_fixture.h"
#include "tests/reader/core/screen_fixture.h"

namespace orv {
namespace {

// tm counts years from 1900 and months from 0. Noon keeps an hour's shift, as with daylight
// saving, from moving the date. The weekday field stays 0, so the weekday in a result has to be
// worked out from the date.
std::tm day(int year, int month, int mday) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = mday;
  t.tm_hour = 12;
  return t;
}

// In 2024 the first of the 7 days is 29 February, so the seventh is 6 March; in 2023 it is 7
// March. The last row takes 56 days, the most the expiry prompt accepts: 31 lead from 30 April to
// 31 May, and the other 25 to 25 June.
TEST(DaysAhead, CalendarArithmeticAcrossMonthsYearsAndLeapDays) {
  struct Row {
    std::tm today;
    int days;
    const char* expected;
  };
  const Row rows[] = {
      {day(2024, 2, 28), 7, "Wed, 6 Mar 2024"},   // leap year
      {day(2023, 2, 28), 7, "Tue, 7 Mar 2023"},   // common year
      {day(2000, 2, 28), 1, "Tue, 29 Feb 2000"},  // divisible by 400
      {day(2100, 2, 28), 1, "Mon, 1 Mar 2100"},   // divisible by 100 only
      {day(2026, 12, 30), 3, "Sat, 2 Jan 2027"},  {day(2026, 1, 31), 1, "Sun, 1 Feb 2026"},
      {day(2026, 4, 30), 56, "Thu, 25 Jun 2026"},
  };
  for (const Row& row : rows) EXPECT_EQ(days_ahead(row.days, row.today), row.expected);
}

// The date written is 31 December 2026. It must read as not yet expired on the 30th and as expired
// on 1 January, so the check also crosses a year's end.
TEST(DaysAhead, TheReaderTakesTheDateItWritesForAnExpiryDate) {
  std::string expires = days_ahead(7, day(2026, 12, 24));
  uint16_t status = 0;
  parse_expires(expires, status, day(2026, 12, 30));
  EXPECT_EQ(status & EXPIRED, 0);
  parse_expires(expires, status, day(2027, 1, 1));
  EXPECT_NE(status & EXPIRED, 0) << expires;
}

class HeaderEditor : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    // Assigned in place, so a reference to the headers taken before a repeated SetUp still refers
    // to the headers in use.
    reader.compose_headers = ComposeHeaders{};
    reader.compose_headers.to = "anne@x.example";
    reader.compose_headers.subject = "Old subject";
  }
  // Runs the editor on the typed keys; the screen as it was at each key is kept.
  int edit(std::string_view keys) {
    // Keys left by an earlier run would be read first, and its screens would satisfy a later
    // search, so both are cleared.
    terminal.keys.clear();
    terminal.screens.clear();
    terminal.type(keys);
    return edit_headers(reader, reader.compose_headers);
  }
  // Looks through all the screens of the last run, since a message may be gone again by the final
  // one.
  bool shown(std::string_view text) const {
    for (const std::string& s : terminal.screens)
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
};

// The first key picks the header, the text up to \r is its edit, and the \r added in the loop
// leaves the editor. Typing at To adds to the addresses there, while typing at Subject replaces
// the old text; a bare return keeps it. Addresses separated by blanks come out of the expansion
// separated by commas. An expiry of 57 days and a header name with a blank in it are refused and
// leave the field empty.
TEST_F(HeaderEditor, EachKeyEditsItsHeader) {
  struct Row {
    const char* keys;
    std::function<std::string()> field;
    std::string expected;
  };
  ComposeHeaders& h = reader.compose_headers;
  const std::vector<Row> rows = {
      {"t, bob@y.example\r", [&] { return h.expanded_to; }, "anne@x.example, bob@y.example"},
      {"T, bob@y.example\r", [&] { return h.to; }, "anne@x.example, bob@y.example"},
      {"ccarl@x.example\r", [&] { return h.expanded_cc; }, "carl@x.example"},
      {"bdora@y.example eve@z.example\r", [&] { return h.expanded_bcc; },
       "dora@y.example, eve@z.example"},
      {"sNew subject\r", [&] { return h.subject; }, "New subject"},
      {"s\r", [&] { return h.subject; }, "Old subject"},
      {"rme@home.example\r", [&] { return h.reply_to; }, "me@home.example"},
      {"aPlease reply\r", [&] { return h.action; }, "Please reply"},
      {"purgent\r", [&] { return h.priority; }, "urgent"},
      {"e7\r", [&] { return h.expires; }, days_ahead(7)},
      {"e57\r", [&] { return h.expires; }, ""},
      {"uX-Note: hello\r", [&] { return h.user_header; }, "X-Note: hello"},
      {"uX Note: hello\r", [&] { return h.user_header; }, ""},
  };
  for (const Row& row : rows) {
    // The rows share one fixture, so the headers are reset before each; otherwise the bob added in
    // the first row would show up in the second.
    SetUp();
    EXPECT_EQ(edit(std::string(row.keys) + "\r"), 0);
    EXPECT_EQ(row.field(), row.expected) << "keys " << row.keys;
    EXPECT_TRUE(terminal.keys.empty()) << "keys " << row.keys;
  }
}

TEST_F(HeaderEditor, TheScreenShowsTheFieldsAndTheMenu) {
  reader.compose_headers.expanded_cc = "stale";  // expanded again from the typed text
  reader.compose_headers.cc = "carl@x.example";
  edit("q");
  const std::string& screen = terminal.screens[0];
  // A single screen: q leaves the editor at once, without a return.
  EXPECT_EQ(terminal.screens.size(), 1u);
  EXPECT_EQ(QueuedTerminal::last_line(screen), "Choice:");
  std::vector<std::string> rows;
  for (size_t at = 0; at < screen.size();) {
    size_t nl = screen.find('\n', at);
    rows.push_back(screen.substr(at, nl - at));
    at = nl + 1;
  }
  // The title has 26 characters, so 27 blanks centre it in 80 columns.
  EXPECT_EQ(rows[1], std::string(27, ' ') + "Message Header Edit Screen");
  EXPECT_EQ(rows[2], "To: anne@x.example");
  EXPECT_EQ(rows[5], "Cc: carl@x.example");
  EXPECT_EQ(rows[8], "Bcc:");
  EXPECT_EQ(rows[10], "Subject: Old subject");
  EXPECT_EQ(rows[12], "Reply-to:");
  EXPECT_EQ(rows[16], "");  // In-reply-to only for a reply
  EXPECT_EQ(rows[reader.screen.lines - 4],
            "Choose first letter of header, u)ser defined header, !)shell, or return.");
  // Leaving clears the menu.
  EXPECT_EQ(terminal.row(reader.screen.lines - 4), "");
}

// i is taken as a header key only while there is an In-reply-to text to edit. With none it gets
// the same message as an unknown key such as z, and the field stays empty.
TEST_F(HeaderEditor, UnknownKeysAndInReplyToOutsideAReply) {
  edit("i");
  EXPECT_TRUE(shown("No such header!"));
  EXPECT_TRUE(reader.compose_headers.in_reply_to.empty());
  reader.compose_headers.in_reply_to = "<a@b>; from \"Anne\"";
  edit("i<new@id>\r\r");
  EXPECT_EQ(reader.compose_headers.in_reply_to, "<new@id>");
  EXPECT_TRUE(shown("In-reply-to: <a@b>; from \"Anne\""));
  edit("z\r");
  EXPECT_TRUE(shown("No such header!"));
}

TEST_F(HeaderEditor, EndOfInputOrAnAbortedEditLeavesAndKeepsTheText) {
  EXPECT_EQ(edit("sNew"), 0);  // input ends inside the edit
  EXPECT_EQ(reader.compose_headers.subject, "Old subject");
  // The NUL is added as a character because a plain string literal would end at it. It aborts the
  // edit and the editor with it, so the q is still waiting afterwards.
  EXPECT_EQ(edit(std::string("sNew") + '\0' + "q"), 0);
  EXPECT_EQ(reader.compose_headers.subject, "Old subject");
  EXPECT_FALSE(terminal.keys.empty());  // the editor ended at the abort
}

// The 30 addresses come to 560 characters, while Cc has three screen rows, 240 columns. What
// doesn't fit on the screen must still be in the text after a bare return, and the last address
// must get through the expansion.
TEST_F(HeaderEditor, ALongCcLooksAtAndLeftAsItWasKeepsEveryRecipient) {
  std::string cc;
  for (int i = 0; i < 30; ++i) cc += "person" + std::to_string(i) + "@x.example ";
  reader.compose_headers.cc = cc;
  edit("c\r\r");
  EXPECT_EQ(reader.compose_headers.cc, cc);
  EXPECT_NE(reader.compose_headers.expanded_cc.find("person29@x.example"), std::string::npos);
}

TEST_F(HeaderEditor, TheShellEscapeRedrawsTheScreen) {
  // The command for the shell is "true"; the blank answers the prompt to press a key, and the last
  // \r leaves the editor. The last screen is therefore the redrawn editor, and the one before it
  // the prompt.
  edit("!true\r \r");
  EXPECT_TRUE(terminal.keys.empty());
  ASSERT_GE(terminal.screens.size(), 2u);
  const std::string& last = terminal.screens.back();
  EXPECT_NE(last.find("Message Header Edit Screen"), std::string::npos) << last;
  EXPECT_NE(terminal.screens[terminal.screens.size() - 2].find("Press any key to return to ORV"),
            std::string::npos);
}

// "Subject: " takes 9 of the 80 columns, leaving 71 on the first row and 80 on the second, 151 in
// all. With 200 characters the second row holds 76 and the four of " ...".
TEST_F(HeaderEditor, ALongValueEndsWithDotsAtTheRightEdgeOfItsLastRow) {
  show_header_field(reader.screen, 10, 2, "Subject", std::string(200, 's'));
  EXPECT_EQ(terminal.row(10), "Subject: " + std::string(71, 's'));
  EXPECT_EQ(terminal.row(11), std::string(76, 's') + " ...");
  // Exactly filling both rows needs no dots; a shorter value clears what was there.
  show_header_field(reader.screen, 10, 2, "Subject", std::string(151, 's'));
  EXPECT_EQ(terminal.row(11), std::string(80, 's'));
  show_header_field(reader.screen, 10, 2, "Subject", "short");
  EXPECT_EQ(terminal.row(10), "Subject: short");
  EXPECT_EQ(terminal.row(11), "");
}

// The number at the start of the answer counts, so " 3 days" is 3, and 1 to 56 is accepted. A
// refused answer empties the text instead of leaving the old date, yet the result is 0 either way,
// so a caller has to look at the text.
TEST_F(HeaderEditor, ExpiryAnswers) {
  struct Row {
    const char* answer;
    bool kept;
    const char* message;
  };
  const Row rows[] = {
      {"7", true, ""},
      {"56", true, ""},
      {" 3 days", true, ""},
      {"57", false, "Expiration date must be within eight weeks of today."},
      {"0", false, "That doesn't make sense!"},
      {"-2", false, "That doesn't make sense!"},
      {"soon", false, "That doesn't make sense!"},
      {"", false, "That doesn't make sense!"},
  };
  for (const Row& row : rows) {
    terminal.keys.clear();
    terminal.type(std::string(row.answer) + "\r");
    std::string expires = "old";
    EXPECT_EQ(ask_expiry(reader.screen, expires), 0);
    EXPECT_EQ(!expires.empty(), row.kept) << row.answer;
    if (row.kept) {
      EXPECT_EQ(expires, days_ahead(std::atoi(row.answer))) << row.answer;
    }
    std::string bottom = terminal.row(reader.screen.lines - 1);
    // The message is centred, so its leading blanks are dropped before comparing. On an empty row
    // the search finds nothing, and substr would throw on npos, hence the 0.
    EXPECT_EQ(bottom.substr(bottom.find_first_not_of(' ') == std::string::npos
                                ? 0
                                : bottom.find_first_not_of(' ')),
              row.message)
        << row.answer;
    // Clears the message, so that the next row can't match one left from this row.
    reader.screen.move_cursor(reader.screen.lines - 1, 0);
    reader.screen.clear_to_eol();
  }
}

// An empty line is accepted, and the blank after the colon is optional. A refused header is
// emptied in place and its screen row cleared. Depending on the rule, the reason appears either as
// the error text or on the bottom row, so both are checked.
TEST_F(HeaderEditor, UserHeaderRules) {
  struct Row {
    const char* line;
    bool kept;
    const char* error;  // as the error text
    const char* shown;  // centred on the bottom row
  };
  const Row rows[] = {
      {"X-Note: hello", true, "", ""},
      {"X-Note:hello", true, "", ""},
      {"", true, "", ""},
      {" X-Note: hello", false, "You can't have leading white space in a header!", ""},
      {"\tX-Note: hello", false, "You can't have leading white space in a header!", ""},
      {": hello", false, "You can't have a colon as the first character!", ""},
      {"X-Note hello", false, "", "You need to have a colon ending the field name!"},
      {"X Note: hello", false, "", "You can't have white space imbedded in the header name!"},
      {"X\tNote: hello", false, "", "You can't have white space imbedded in the header name!"},
  };
  for (const Row& row : rows) {
    reader.screen.clear_error();
    reader.screen.move_cursor(reader.screen.lines - 1, 0);
    reader.screen.clear_to_eol();
    // Put there beforehand to tell the cases apart: it stays when the header is kept and is
    // cleared when it is refused.
    reader.screen.put_line(user_header_row, 0, "old line");
    std::string line = row.line;
    check_user_header(reader.screen, line);
    EXPECT_EQ(line, row.kept ? row.line : "") << row.line;
    EXPECT_EQ(reader.screen.error_text, row.error) << row.line;
    EXPECT_EQ(terminal.row(user_header_row), row.kept ? "old line" : "") << row.line;
    if (*row.shown) {
      EXPECT_NE(terminal.row(reader.screen.lines - 1).find(row.shown), std::string::npos)
          << row.line;
    }
  }
}

class HeaderEditorCompose : public Compose {};

TEST_F(HeaderEditorCompose, TheEditedHeadersReachTheOutgoingMessage) {
  editor_appending("Body.\n");
  details("anne@x.example", "Plans");
  reader.options.copy = 1;
  reader.options.savename = 0;
  compose_front.verify = {322, 1};  // Edit Headers, then Send
  // Four edits, Bcc, expiry, user header and Reply-to, and then a return to go back to the send
  // question, which the second answer above settles.
  terminal.type("bdora@y.example\re7\ruX-Note: hello\rrme@home.example\r\r");
  ASSERT_EQ(send_message(reader, "", "", "", false, false), ComposeResult::edited_and_sent);
  EXPECT_EQ(compose_front.verifications, 2);
  std::string sent = queued_data();
  std::string header = header_of(sent);
  EXPECT_NE(header.find("\nExpires: " + days_ahead(7) +
                        "\nReply-To: me@home.example\n"
                        "X-Note: hello\n"),
            std::string::npos)
      << header;
  // Bcc must not be in the header that is sent, yet its address has to be among the recipients,
  // here the last two queued words. The saved copy is the place where the Bcc line is kept.
  EXPECT_EQ(header.find("Bcc"), std::string::npos) << header;
  std::vector<std::string> words = queued_words();
  ASSERT_GE(words.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(words.end() - 2, words.end()),
            (std::vector<std::string>{"anne@x.example", "dora@y.example"}));
  std::string copy = without_crs(orv_test::read_file(reader.options.sentmail.expanded));
  EXPECT_NE(copy.find("\nBcc: dora@y.example\n"), std::string::npos) << copy;
}

}  // namespace
}  // namespace orv
