// The screen primitives' output, as the terminal receives it.
#include <gtest/gtest.h>

#include "platform/text/utf8.h"
#include "reader/screen/colours.h"
#include "reader/screen/text_screen.h"
#include "tests/reader/recording_port.h"

namespace orv {
namespace {

// A 25 x 80 screen of the test's own, drawing in its own port.
class Screen : public ::testing::Test {
 protected:
  // The line input tests need these two keys: 8 is the '\b' their rows use to erase and 21 is
  // ctrl('U') to kill.
  Screen() {
    screen.state.erase_char = 8;
    screen.state.kill_char = 21;
  }
  // Puts the cursor where a case starts and throws away what that move wrote, so the next take()
  // returns just the output of the call under test.
  void at(int row, int column) {
    screen.move_cursor(row, column);
    port.take();
  }
  TextScreen screen;
  // Declared after the screen because it is constructed from it; members are built in declaration
  // order.
  RecordingPort port{screen};
};

TEST_F(Screen, CursorMovesUseTheShortestSequence) {
  struct Row {
    int from_row, from_column, to_row, to_column;
    const char* written;
  };
  // Rows and columns count from 0 here but from 1 in the escape sequence, so (3, 20) becomes
  // "\033[4;21H". The rows pin the choice by distance: three columns left are three backspaces and
  // five are an absolute move, four rows down are relative and five are absolute. In the last row
  // "\033[26;1H" is row 25, and two line feeds make 27.
  const Row rows[] = {
      {3, 10, 3, 12, "\033[C\033[C"},
      {3, 10, 3, 20, "\033[4;21H"},
      {3, 10, 3, 7, "\b\b\b"},
      {3, 10, 3, 5, "\033[4;6H"},
      {3, 10, 3, 10, ""},
      {3, 10, 4, 0, "\r\n"},
      {3, 0, 4, 0, "\n"},
      {3, 10, 7, 10, "\033[B\033[B\033[B\033[B"},
      {8, 10, 6, 10, "\033[A\033[A"},
      {3, 10, 8, 10, "\033[9;11H"},
      {3, 10, 10, 200, "\033[11;80H"},    // columns are clamped
      {0, 0, 27, 0, "\033[26;1H\r\n\n"},  // below the screen: extra line feeds
  };
  for (const auto& r : rows) {
    at(r.from_row, r.from_column);
    screen.move_cursor(r.to_row, r.to_column);
    EXPECT_EQ(port.take(), r.written)
        << r.from_row << "," << r.from_column << " -> " << r.to_row << "," << r.to_column;
  }
}

// Once 80 cells are filled the bookkeeping already stands at row 4, column 0, though no line end
// was written. A CR LF arriving then belongs to the full line, so it is absorbed and clears the
// wrapped mark; without that a blank line would follow. The second '\n' shows that one line end is
// swallowed and no more.
TEST_F(Screen, EightyCharactersWrapAndSwallowTheNextLineEnd) {
  at(3, 0);
  screen.put_line(3, 0, std::string(80, 'x'));
  EXPECT_EQ(port.take(), std::string(80, 'x'));
  EXPECT_EQ(screen.state.row, 4);
  EXPECT_EQ(screen.state.column, 0);
  EXPECT_TRUE(screen.state.wrapped);
  screen.write_char('\r');
  screen.write_char('\n');
  EXPECT_EQ(port.take(), "");
  EXPECT_FALSE(screen.state.wrapped);
  screen.write_char('\n');
  EXPECT_EQ(port.take(), "\n");
}

TEST_F(Screen, AMoveRightAfterAWrapIsAbsolute) {
  // The screen buffer does not wrap by itself, so relative moves would start from the wrong cell.
  at(3, 0);
  screen.put_line(3, 0, std::string(80, 'x'));
  port.take();
  // The bookkeeping says (4, 0), from where one row down would normally be a bare "\n", as the
  // move table shows. The wrapped mark forces the absolute form.
  screen.move_cursor(5, 0);
  EXPECT_EQ(port.take(), "\033[6;1H");
}

// A tab goes to the next multiple of 8 but not past the last column: from 3 to 8, and from 75 to
// 79 because 80 is off the screen. Codes 1 and 200 come out as '?', a backspace at column 0 writes
// nothing, and the bell passes through.
TEST_F(Screen, TabsControlCharactersAndBackspace) {
  at(2, 75);
  screen.write_char('\t');
  EXPECT_EQ(screen.state.column, 79);
  at(2, 3);
  screen.write_char('\t');
  EXPECT_EQ(screen.state.column, 8);
  screen.write_char(1);
  screen.write_char(200);
  EXPECT_EQ(port.take(), "\t??");
  at(2, 0);
  screen.write_char(8);
  EXPECT_EQ(port.take(), "");
  screen.write_char(7);
  EXPECT_EQ(port.take(), "\a");
}

TEST_F(Screen, Utf8TextKeepsTheColumnBookkeeping) {
  at(2, 0);
  screen.put_line(2, 0, "Grüße");
  EXPECT_EQ(port.take(), "Grüße");
  EXPECT_EQ(screen.state.column, 5);
  // Two columns for each wide character, one for the e and none for the combining mark: 10 + 2 + 2
  // + 1 = 15.
  screen.put_line(2, 10, "日本e\xCC\x81");  // two wide characters and a combining mark
  port.take();
  EXPECT_EQ(screen.state.column, 15);
  screen.put_line(3, 0, "caf\xE9\xC2\x85\u202E!");  // a Latin-1 byte, a C1 control, a bidi control
  EXPECT_EQ(port.take(),
            "\r\ncaf???"
            "!");
  // The last column wraps as for a plain character.
  screen.put_line(4, 78, "日");
  EXPECT_EQ(screen.state.row, 5);
  EXPECT_EQ(screen.state.column, 0);
  EXPECT_TRUE(screen.state.wrapped);
  port.take();
  // Centring goes by columns: (80 - 17) / 2 is 31, which is 32 in the sequence. Counting bytes
  // would put the text too far left.
  screen.put_centred(6, "Grüße aus München");  // 17 columns, 21 bytes
  EXPECT_EQ(port.take(), "\033[7;32HGrüße aus München");
}

TEST_F(Screen, ClearCentreStandoutAndTheCapabilities) {
  screen.clear_screen();
  EXPECT_EQ(port.take(), "\033[;H\033[2J");
  screen.put_centred(1, "Send only mode [ORV IBM-PC Windows v1 PL0]");
  EXPECT_EQ(port.take(), "\033[2;20HSend only mode [ORV IBM-PC Windows v1 PL0]");
  screen.start_standout();
  screen.end_standout();
  screen.clear_to_eol();
  EXPECT_EQ(port.take(), "\033[7m\033[m\033[K");
  // Unknown names give a null pointer, and a name must match in full: "s" doesn't find "so".
  EXPECT_STREQ(screen.capability("so"), "\033[7m");
  EXPECT_STREQ(screen.capability("se"), "\033[m");
  EXPECT_EQ(screen.capability("cm"), nullptr);
  EXPECT_EQ(screen.capability("s"), nullptr);
  EXPECT_GT(port.repaints, 0);
}

// Starting in row 22, rows 22 and 23 are cleared and the cursor ends on row 24, the last one,
// which gets no clear sequence. The first step needs a CR because the cursor was in column 5; the
// second starts in column 0 and needs just the line feed.
TEST_F(Screen, ClearToEndOfScreenClearsLineByLine) {
  at(22, 5);
  EXPECT_EQ(screen.clear_to_eos(), -1);
  EXPECT_EQ(port.take(), "\033[K\r\n\033[K\n");
  EXPECT_EQ(screen.state.row, 24);
}

// A screen shorter than 25 rows (80 by 24 leaves 23 under the caption) once cleared for ever.
TEST_F(Screen, ClearToEndOfScreenStopsOnAShortScreen) {
  // Starting four rows from the bottom, three rows are cleared and the cursor stops at lines - 1,
  // whatever the height. With 10 lines that is rows 6, 7 and 8, ending on 9.
  for (int lines : {23, 24, 10}) {
    screen.lines = lines;
    at(lines - 4, 0);
    EXPECT_EQ(screen.clear_to_eos(), -1) << lines;
    EXPECT_EQ(port.take(), "\033[K\n\033[K\n\033[K\n") << lines;
    EXPECT_EQ(screen.state.row, lines - 1) << lines;
  }
}

// The prompt goes to row lines - 3 and the status to lines - 1, which with 25 lines are 23 and 25
// in the sequences. Both clear to the end of the row after the text, so a longer earlier message
// leaves no tail.
TEST_F(Screen, FormattedPrimitivesAndPromptLines) {
  at(0, 0);
  screen.put_line_fmt(screen.lines - 2, 17, "%d", 42);
  EXPECT_EQ(port.take(), "\033[24;18H42");
  screen.write_at_cursor("%s-%d", "x", 1);
  EXPECT_EQ(port.take(), "x-1");
  screen.prompt_line("Command: ");
  EXPECT_EQ(port.take(), "\033[23;1HCommand: \033[K");
  screen.status_line("done");
  EXPECT_EQ(port.take(), "\033[25;1Hdone\033[K");
}

// Without colour the key has to be marked by parentheses. A key that opens the text gets just the
// closing one, a key inside a word gets both, and "<return>", which is the whole text, is shown
// bare.
TEST_F(Screen, MenuTextWithColoursOff) {
  screen.colours.colours_off = true;
  const std::pair<const char*, const char*> rows[] = {
      {"<d>elete", "d)elete"},
      {" e<x>it", " e(x)it"},
      {"<return>", "return"},
      {"<!>=run DOS command", "!)=run DOS command"},
  };
  for (const auto& [menu, shown] : rows) {
    at(0, 0);
    screen.write_menu_text(menu);
    EXPECT_EQ(port.take(), shown) << menu;
  }
}

TEST_F(Screen, MenuTextWithColoursOn) {
  screen.default_colour_roles();
  at(0, 0);
  screen.write_menu_text("e<x>it");
  // The key is bracketed by two colour pairs, each a foreground followed by a background: the
  // first sets the key off, the second applies to the rest of the text.
  EXPECT_EQ(port.take(), "e\033[30m\033[1;47mx\033[1;32m\033[1;47mit");
  EXPECT_EQ(colour_sequence(9, -1), "\033[31m\033[1;47m");
  screen.colours.colours_off = true;
  screen.write_colour(ColourRole::title);
  EXPECT_EQ(port.take(), "");
}

TEST_F(Screen, ErrorTextIsOneLineOfAtMost255) {
  screen.show_error("Can't open folder '%s' for reading!", "x");
  EXPECT_EQ(screen.error_text, "Can't open folder 'x' for reading!");
  // Over-long text is cut to 255 characters, not refused.
  screen.set_error(std::string(300, 'e'));
  EXPECT_EQ(screen.error_text.size(), 255u);
  screen.clear_error();
  EXPECT_EQ(screen.error_text, "");
}

TEST_F(Screen, SpecialKeysBecomeCursorSequences) {
  // A 0 announces a special key whose code follows. 0x48 and 0x51 each turn into three characters,
  // while the pair 0, 0x99 yields nothing, so the reads give 1 + 3 + 3 + 1 = 8 characters.
  port.keys = {'a', 0, 0x48, 0, 0x99, 0, 0x51, 'b'};
  std::string got;
  for (int i = 0; i < 8; ++i) got += char(screen.read_key());
  EXPECT_EQ(got, std::string("a\033[A\033[Cb"));
  EXPECT_EQ(screen.read_key(), -1);
  screen.raise_interrupt();
  EXPECT_EQ(screen.read_key(), 3);
}

// Two screens at once: the cursor, the keys half read, an interrupt and the message of one
// never reach the other.
TEST_F(Screen, TwoScreensKeepTheirStateApart) {
  TextScreen other;
  RecordingPort other_port{other};
  other.lines = 10;
  at(3, 10);
  other.move_cursor(7, 0);
  other_port.take();

  port.keys = {0, 0x48};  // Up: a cursor sequence handed out a character at a time
  other_port.keys = {'z'};
  EXPECT_EQ(screen.read_key(), escape_key);
  EXPECT_EQ(other.read_key(), 'z');
  EXPECT_FALSE(other.key_sequence_pending());
  EXPECT_TRUE(screen.key_sequence_pending());
  EXPECT_EQ(screen.read_key(), '[');
  EXPECT_EQ(screen.read_key(), 'A');
  // The other screen has no keys left, so its -1 shows that the interrupt stayed with the screen
  // it was raised on.
  screen.raise_interrupt();
  EXPECT_EQ(other.read_key(), -1);
  EXPECT_EQ(screen.read_key(), ctrl('C'));

  screen.move_cursor(3, 12);  // each move is relative to the screen's own cursor
  other.move_cursor(8, 0);
  EXPECT_EQ(port.take(), "\033[C\033[C");
  EXPECT_EQ(other_port.take(), "\n");
  screen.show_error("only here");
  EXPECT_EQ(other.error_text, "");
  // Its cursor is on row 8 and its last row is 9, because it has 10 lines; one line feed gets
  // there.
  other.status_line("x");  // on its own last row
  EXPECT_EQ(other_port.take(), "\nx\033[K");
  EXPECT_EQ(port.take(), "");
}

// One editing session: the text the buffer starts with, the keys typed, and the result and buffer
// afterwards. Keys are ints so that 0 and bytes above 127 keep their values.
struct EditRow {
  const char* name;
  const char* initial;
  bool append, hidden;
  std::vector<int> keys;
  int result;
  const char* buffer;
};

// Result 0 means the line was accepted. On 1, end of input, the buffer still holds its initial
// text even after an 'x' was typed; on -1, an abort, it is emptied. Word erase takes trailing
// blanks and the word but leaves the blank before it: "a bc " becomes "a ". A slash also stops it,
// so "a/b" takes two erases to become "a".
TEST_F(Screen, LineInput) {
  const EditRow rows[] = {
      {"enter first keeps the default", "default", false, false, {'\r'}, 0, "default"},
      {"typing first replaces it", "default", false, false, {'x', '\r'}, 0, "x"},
      {"appending continues it", "ab", true, false, {'c', '\n'}, 0, "abc"},
      {"erase", "", false, false, {'a', 'b', '\b', 'c', '\r'}, 0, "ac"},
      {"quoted kill is stored", "", false, false, {'a', '\\', ctrl('U'), '\r'}, 0, "a\025"},
      {"quoted erase is stored", "", false, false, {'\\', '\b', '\r'}, 0, "\b"},
      {"kill empties", "", false, false, {'a', 'b', ctrl('U'), 'c', '\r'}, 0, "c"},
      {"word erase", "", false, false, {'a', ' ', 'b', 'c', ' ', ctrl('W'), '\r'}, 0, "a "},
      {"word erase at a slash",
       "",
       false,
       false,
       {'a', '/', 'b', ctrl('W'), ctrl('W'), '\r'},
       0,
       "a"},
      {"control characters ring", "", false, false, {'a', ctrl('A'), '\r'}, 0, "a"},
      {"Ctrl-D ends input", "keep", false, false, {'x', ctrl('D')}, 1, "keep"},
      {"end of input", "keep", false, false, {'x'}, 1, "keep"},
      {"key 0 aborts", "keep", false, false, {'x', 0}, -1, ""},
      {"Esc aborts", "keep", false, false, {'x', 27}, -1, ""},
      {"Esc first aborts too", "keep", false, false, {27}, -1, ""},
      {"Ctrl-C aborts", "keep", true, false, {ctrl('C')}, -1, ""},
      {"hidden takes anything", "", false, true, {'p', ctrl('A'), '\r'}, 0, "p\001"},
      {"UTF-8 typed a byte at a time", "", false, false, {'M', 0xC3, 0xBC, 'h', '\r'}, 0, "Müh"},
      {"erase takes the whole character",
       "",
       false,
       false,
       {'a', 0xE6, 0x97, 0xA5, '\b', '\r'},
       0,
       "a"},
      {"a character cut short is dropped", "", false, false, {'a', 0xC3, 'b', '\r'}, 0, "ab"},
      {"stray and invalid bytes ring", "", false, false, {'a', 0xBC, 0xFF, 0xC0, '\r'}, 0, "a"},
      {"word erase takes UTF-8 words",
       "",
       false,
       false,
       {'a', ' ', 0xC3, 0xA9, 't', ctrl('W'), '\r'},
       0,
       "a "},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    port.keys.assign(r.keys.begin(), r.keys.end());
    std::string buffer = r.initial;
    EXPECT_EQ(screen.line_input(buffer, 22, 24, r.append, r.hidden), r.result);
    EXPECT_EQ(buffer, r.buffer);
    EXPECT_FALSE(port.echo);  // echo is on only while editing
  }
}

TEST_F(Screen, LineInputEchoes) {
  port.keys = {'a', 'b', '\b', '\r'};
  std::string buffer;
  at(0, 0);
  screen.line_input(buffer, 22, 24, false, false);
  // Row 22, column 24 is "\033[23;25H". An erase is back, blank, back, which leaves the cursor on
  // the freed cell.
  EXPECT_EQ(port.take(), "\033[23;25H\033[K\033[Kab\b \b");
  port.keys = {'s', 'e', '\r'};
  screen.line_input(buffer, 22, 24, false, true);
  EXPECT_EQ(port.take(), "\b\033[K##");  // back one cell from the echo, clear, then '#'s
  EXPECT_EQ(buffer, "se");
}

TEST_F(Screen, LineInputEchoesUtf8ByItsColumns) {
  port.keys = {0xE6, 0x97, 0xA5, 'x', '\b', '\b', '\r'};
  std::string buffer;
  at(0, 0);
  screen.line_input(buffer, 22, 24, false, false);
  // Echoed once whole; erasing the wide character rubs out its two columns.
  EXPECT_EQ(port.take(), "\033[23;25H\033[K\033[K日x\b \b\b \b\b \b");
  EXPECT_EQ(buffer, "");
  std::string many;
  for (int i = 0; i < 300; ++i) many += "é";
  port.keys.clear();
  // Going through unsigned char keeps the bytes of "é" positive; a signed char would turn them
  // into negative key values.
  for (unsigned char c : many) port.keys.push_back(c);
  EXPECT_EQ(screen.line_input(buffer, 22, 0, false, false), 0);
  EXPECT_EQ(platform::text::count_characters(buffer), 256u);  // characters, not bytes
}

// No Enter is among the keys: the 256th character itself completes the line with result 0, and the
// other 44 aren't stored.
TEST_F(Screen, LineInputStopsAt256Characters) {
  port.type(std::string(300, 'k'));
  std::string buffer;
  EXPECT_EQ(screen.line_input(buffer, 22, 0, false, false), 0);
  EXPECT_EQ(buffer.size(), 256u);
}

}  // namespace
}  // namespace orv
