/*
 * Checks the index screen from the single line up to the page: how a message is laid out in
 * columns, which letters its status gives, the title above the list, the menu below it, and the
 * sums that tie messages to pages. The line, title and menu tests set the reader's fields by hand
 * and compare whole strings. The page tests open a folder of 25 messages, then move header_page or
 * limit the folder, and each call there starts from the page the one before it left.
 */
#include "reader/core/index_screen.h"

#include <gtest/gtest.h>

#include "platform/fs/dos_path.h"
#include "tests/reader/core/screen_fixture.h"

namespace orv {
namespace {

// One message and the line expected for it. The fixed part takes 43 columns: two for the cursor,
// one for the kind, two status letters, one tag mark, four for the number, four for the month,
// three for the day, 19 for the name and seven for the line count. The subject gets what is left,
// 37 columns of 80.
struct LineCase {
  const char* name;
  int number;
  uint16_t status;
  uint8_t kind;
  const char* month;
  const char* day;
  int lines;
  const char* subject;
  const char* who;
  bool shows_recipient;
  bool is_current;
  int arrow;
  const char* expected;
};

// It has 70 characters, enough to be cut at both 80 and 100 columns, where 37 and 57 are left for
// the subject.
const std::string long_subject =
    "A subject that is much longer than the space the index line has for it";

// The name field is 18 columns wide, and "To " uses three of them, which leaves 15 for the
// recipient. Both bang paths are 20 columns long: the one that starts with a domain loses its
// first two, the other its last two. The current line is padded to the full width when it is
// highlighted, but not when the arrow marks it. Kinds 1, 2 and 3 show as M, P and S, and 0 as a
// blank.
const LineCase line_cases[] = {
    {"plain", 1, 0, 0, "Feb", "9", 7, "Hello", "alice@example.com", false, false, 0,
     "      1   Feb 9  alice@example.com  (7)    Hello  "},
    {"deleted tagged urgent mime", 12, DELETED | TAGGED | URGENT, 1, "December", "25", 1234, "",
     "bob", false, false, 0, "  MDU+12  Dec 25 bob                (1234)   "},
    {"to line cuts who at 15", 3, NEW, 0, "Jan", "1", 42, "Hi", "carol@example.org", true, false, 0,
     "   N  3   Jan 1  To carol@example.o (42)   Hi  "},
    {"domain bang path shows its end", 100, UNREAD | PRIVATE, 2, "Mar", "31", 100, "",
     "host.domain.com!user", false, false, 0, "  POP 100 Mar 31 st.domain.com!user (100)    "},
    {"bang path without domain first shows its start", 4, EXPIRED | ACTION, 3, "Apr", "10", 9, "x",
     "user!host.domain.com", false, false, 0, "  SEA 4   Apr 10 user!host.domain.c (9)    x  "},
    {"current with arrow cursor", 5, CONFIDENTIAL | FORM_LETTER, 0, "May", "5", 12, "Short", "dave",
     false, true, 1, "->  C 5   May 5  dave               (12)   Short  "},
    {"current highlighted pads the subject", 6, 0, 0, "Jun", "6", 12, "Short", "dave", false, true,
     0, "      6   Jun 6  dave               (12)   Short                                "},
    {"UTF-8 sender and subject are padded by columns", 7, 0, 0, "Feb", "9", 7, "Grüße",
     "Björn Müller", false, false, 0, "      7   Feb 9  Björn Müller       (7)    Grüße  "},
    {"wide characters take two columns", 8, 0, 0, "Feb", "9", 7, "日本語", "山田太郎", false, false,
     0, "      8   Feb 9  山田太郎           (7)    日本語  "},
    {"a combining mark takes none", 9, 0, 0, "Feb", "9", 7, "Cafe\xCC\x81", "Rene\xCC\x81", false,
     false, 0, "      9   Feb 9  Rene\xCC\x81               (7)    Cafe\xCC\x81  "},
};

class IndexLine : public ScreenFixture {};

TEST_F(IndexLine, FormatTable) {
  for (const LineCase& c : line_cases) {
    SCOPED_TRACE(c.name);
    reader.startup_flags.arrow_cursor = c.arrow;
    // A fresh header for each row keeps the texts of the row before from showing in this one.
    MessageHeader h;
    h.status = c.status;
    h.content_kind = c.kind;
    h.lines = c.lines;
    h.set(HeaderField::month, c.month);
    h.set(HeaderField::day, c.day);
    h.set(HeaderField::subject, c.subject);
    std::string line;
    build_index_line(reader, line, h, c.number, c.is_current, c.who, c.shows_recipient);
    EXPECT_EQ(line, c.expected);
  }
}

TEST_F(IndexLine, LongSubjectIsCutTo37CharactersAt80Columns) {
  MessageHeader h;
  h.lines = 3;
  h.set(HeaderField::month, "Feb");
  h.set(HeaderField::day, "9");
  h.set(HeaderField::subject, long_subject);
  std::string line;
  build_index_line(reader, line, h, 1, false, "a", false);
  // The count field is seven columns wide, "(3)" and four blanks, so the subject starts seven
  // places after the bracket.
  EXPECT_EQ(line.substr(line.find("(3)") + 7), long_subject.substr(0, 37));
  reader.screen.columns = 100;
  build_index_line(reader, line, h, 1, false, "a", false);
  EXPECT_EQ(line.substr(line.find("(3)") + 7), long_subject.substr(0, 57));
  // A list of its own width, whatever the screen says: the extra columns go to the subject.
  reader.screen.columns = 80;
  // At 120 columns 77 are left for the subject, more than the 70 characters of long_subject, so it
  // is doubled to 141 to make sure that both widths have something to cut.
  const std::string longer = long_subject + " " + long_subject;
  h.set(HeaderField::subject, longer);
  for (int columns : {80, 120}) {
    build_index_line(reader, line, h, 1, false, "a", false, columns);
    EXPECT_EQ(line.substr(line.find("(3)") + 7), longer.substr(0, size_t(columns - 43)));
    // The size counts bytes, which equals columns here because the whole line is ASCII.
    EXPECT_EQ(line.size(), size_t(columns));
  }
}

TEST_F(IndexLine, WideSubjectIsCutByColumnsNeverInAHalfCharacter) {
  MessageHeader h;
  h.lines = 3;
  std::string wide;
  for (int i = 0; i < 20; ++i) wide += "語";
  h.set(HeaderField::subject, wide);
  std::string line;
  build_index_line(reader, line, h, 1, false, "a", false);
  std::string eighteen;
  for (int i = 0; i < 18; ++i) eighteen += "語";
  // 37 columns: eighteen characters of two, and a blank where the nineteenth does not fit.
  EXPECT_EQ(line.substr(line.find("(3)") + 7), eighteen + " ");
}

// The first column takes the first that is set of D, E, N and O, the second the first of C, U, P,
// A and F. The two are chosen apart from each other, and a column with nothing to show is a blank,
// so the result has two characters. TAGGED gives no letter here, as its "+" has a column of its
// own in the index line.
TEST(StatusLetters, FirstMatchWinsInEachColumn) {
  struct Row {
    uint16_t status;
    const char* letters;
  } rows[] = {
      {0, "  "},
      {DELETED | EXPIRED | NEW | UNREAD, "D "},
      {EXPIRED | NEW, "E "},
      {NEW | UNREAD, "N "},
      {UNREAD, "O "},
      {CONFIDENTIAL | URGENT | PRIVATE, " C"},
      {URGENT | PRIVATE | ACTION, " U"},
      {PRIVATE | ACTION | FORM_LETTER, " P"},
      {ACTION | FORM_LETTER, " A"},
      {FORM_LETTER, " F"},
      {TAGGED | VISIBLE, "  "},
  };
  for (const Row& r : rows) EXPECT_EQ(status_letters(r.status), r.letters) << r.status;
}

class IndexTitle : public ScreenFixture {};

TEST_F(IndexTitle, CountsMessagesAndTheLimit) {
  reader.folder.folder_name = dir.file("work");
  reader.folder.folder_type = ORDINARY_FOLDER;
  reader.options.maildir.expanded = dir.path();
  reader.folder.message_count = 1;
  EXPECT_EQ(index_title(reader), "Folder is '=work' with 1 message [ORV IBM-PC Windows v1 PL0]");
  reader.folder.message_count = 2;
  EXPECT_EQ(index_title(reader), "Folder is '=work' with 2 messages [ORV IBM-PC Windows v1 PL0]");
  reader.folder.message_count = 10;
  // A selected count other than zero means that the folder is limited, and the title then gives
  // both numbers. It has to go back to 0 before the plain count is shown again.
  reader.folder.selected = 3;
  EXPECT_EQ(index_title(reader),
            "Folder is '=work' with 3 shown out of 10 [ORV IBM-PC Windows v1 PL0]");
  reader.folder.selected = 0;
  reader.folder.folder_type = INCOMING_MAILBOX;
  reader.folder.message_count = 0;
  EXPECT_EQ(index_title(reader), "Mailbox is '=work' with 0 messages [ORV IBM-PC Windows v1 PL0]");
  // The caption of the window must be the very text that index_title builds.
  set_index_title(reader);
  EXPECT_EQ(front.caption, index_title(reader));
}

TEST_F(IndexTitle, ShortFolderNames) {
  // The mail directory is tried as a prefix and becomes "=", the home directory becomes "~". One
  // separator after the mail directory is dropped, and the backslashes in the rest turn into
  // slashes, so "c:\mail\sub\box" gives "=sub/box".
  reader.options.maildir.expanded = "c:\\mail";
  reader.paths.home_dir = "c:\\home\\joe";
  EXPECT_EQ(short_folder_name(reader, "c:\\mail/work"), "=work");
  EXPECT_EQ(short_folder_name(reader, "c:\\mailwork"), "=work");  // a plain prefix test
  EXPECT_EQ(short_folder_name(reader, "c:\\home\\joe\\Mail\\old"),
            "~/Mail/old");  // as Linux writes it
  EXPECT_EQ(short_folder_name(reader, "c:\\mail\\sub\\box"), "=sub/box");
  EXPECT_EQ(short_folder_name(reader, "/var/mail/joe"), "/var/mail/joe");
  // With no mail directory set, an empty prefix must not match everything. The name is outside the
  // home directory too, so it is written out in full, with the drive letter replaced by its
  // directory.
  reader.options.maildir.expanded = "";
  EXPECT_EQ(short_folder_name(reader, "c:\\mail/work"),
            platform::drive_directory('c') + "/mail/work");
  // If a home of "/" counted as a prefix, it would match any absolute path and turn this one into
  // a "~" name.
  reader.paths.home_dir = "/";
  EXPECT_EQ(short_folder_name(reader, "/var/mail/joe"), "/var/mail/joe");  // a one-character home
}

// The menu's rows are found by counting up from the bottom of the screen, so the checks hold for
// any screen height. Raising userlevel to 1 replaces the texts in the same rows.
class Menu : public ScreenFixture {};

TEST_F(Menu, RowsByUserLevelWithColoursOff) {
  show_menu(reader);
  EXPECT_EQ(terminal.row(reader.screen.lines - 7),
            "You can use any of the following commands by pressing the first character;");
  EXPECT_EQ(terminal.row(reader.screen.lines - 6),
            "d)elete or u)ndelete mail, m)ail a message, r)eply or f)orward mail, q)uit");
  EXPECT_EQ(terminal.row(reader.screen.lines - 5),
            "o)ptions, To read a message, press return.       ?) = help");
  reader.options.userlevel = 1;
  show_menu(reader);
  EXPECT_EQ(terminal.row(reader.screen.lines - 7),
            "!)=run DOS command, ?)=help, n)=set current to message n, /)=search pattern");
  EXPECT_EQ(terminal.row(reader.screen.lines - 5),
            "n)ext, o)ptions, p)rint, q)uit, r)eply, s)ave, t)ag, u)ndelete, e(x)it");
}

class PageArithmetic : public ScreenFixture {
 protected:
  // Twenty-five messages at ten to a page give pages 0, 1 and 2, the last with five messages.
  void SetUp() override {
    ScreenFixture::SetUp();
    open(write_folder("f", make_folder(25)));
    reader.headers_per_page = 10;
  }
  // The marks are cleared on the whole folder first, because messages start out visible and an
  // earlier limit may have left its own. The selected count has to agree with the marks, since it
  // is what says that a limit is in force.
  void limit_to(std::initializer_list<int> visible) {
    for (int i = 1; i <= reader.folder.message_count; ++i)
      reader.folder.message(i)->status &= ~VISIBLE;
    for (int n : visible) reader.folder.message(n)->status |= VISIBLE;
    reader.folder.selected = static_cast<int>(visible.size());
  }
};

// Pages count from 0. fix_header_page pulls a page number back into range, 7 to 2 and -1 to 0, and
// returns true when it had to change it. page_of_message turns to the page that holds the message
// and returns 2 if that was another page, 1 if it was already showing: message 10 is the last on
// page 0, message 11 the first on page 1.
TEST_F(PageArithmetic, PagesFollowTheMessage) {
  ASSERT_EQ(reader.folder.message_count, 25);
  reader.folder.header_page = 7;
  EXPECT_TRUE(fix_header_page(reader));
  EXPECT_EQ(reader.folder.header_page, 2);
  EXPECT_FALSE(fix_header_page(reader));
  reader.folder.header_page = -1;
  EXPECT_TRUE(fix_header_page(reader));
  EXPECT_EQ(reader.folder.header_page, 0);

  EXPECT_EQ(page_of_message(reader, 10), 1);
  EXPECT_EQ(page_of_message(reader, 11), 2);
  EXPECT_EQ(reader.folder.header_page, 1);
  EXPECT_EQ(page_of_message(reader, 25), 2);
  EXPECT_EQ(reader.folder.header_page, 2);
  EXPECT_EQ(page_of_message(reader, 1), 2);
  EXPECT_EQ(reader.folder.header_page, 0);

  // message_on_page counts from 0 on the page: 0..9 on the first page.
  EXPECT_TRUE(message_on_page(reader, 9));
  EXPECT_FALSE(message_on_page(reader, 10));
}

// visible_number counts the visible messages up to and including the one given, so message 12
// gives 2 and message 2 gives 0. message_of_visible goes the other way but answers from 0: the
// first visible message, number 3, gives 2. Asked for a fourth of three, it gives 26, one more
// than the message count.
TEST_F(PageArithmetic, LimitCountsVisibleMessages) {
  limit_to({3, 12, 20});
  EXPECT_EQ(visible_number(reader, 2), 0);
  EXPECT_EQ(visible_number(reader, 12), 2);
  EXPECT_EQ(visible_number(reader, 25), 3);
  EXPECT_EQ(visible_number(reader, 0), 0);
  EXPECT_EQ(message_of_visible(reader, 1), 2);
  EXPECT_EQ(message_of_visible(reader, 3), 19);
  EXPECT_EQ(message_of_visible(reader, 4), 26);
  reader.headers_per_page = 2;
  EXPECT_EQ(page_of_message(reader, 20), 2);  // third visible: second page
  EXPECT_EQ(reader.folder.header_page, 1);
  EXPECT_EQ(page_of_message(reader, 3), 2);
  EXPECT_EQ(reader.folder.header_page, 0);
}

// With no rows on a page, the page cannot be found by dividing by headers_per_page, so this case
// has to end at page 0 without a division by zero.
TEST_F(PageArithmetic, EmptyFolderWithNoLines) {
  reset_folder();
  reader.headers_per_page = 0;
  reader.folder.header_page = 3;
  EXPECT_TRUE(fix_header_page(reader));
  EXPECT_EQ(reader.folder.header_page, 0);
  EXPECT_EQ(page_of_message(reader, 0), 1);
}

}  // namespace
}  // namespace orv
