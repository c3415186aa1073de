/*
 * Feeds terminal codes one at a time into a KeyDecoder and compares the key events that come out:
 * virtual key, character and modifier flags. The table test goes through a helper that collects
 * the keys and then signals the Esc delay, so an unfinished sequence is settled before the
 * comparison. The hold test works the decoder by hand to see when an Esc is pending and what ends
 * that state.
 */
#include "platform/win/tty/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::win::tty {
namespace {

// The delay is signalled once, after the last input, so an Esc with more input behind it still
// joins with that input, while a trailing Esc comes out as a key of its own.
std::vector<KeyEvent> decode(const std::vector<int>& inputs, bool delay_after = true) {
  KeyDecoder d;
  std::vector<KeyEvent> out;
  for (int in : inputs) {
    for (const KeyEvent& k : d.feed(in)) out.push_back(k);
  }
  if (delay_after) {
    for (const KeyEvent& k : d.escape_delay_passed()) out.push_back(k);
  }
  return out;
}

// Meant for ASCII: where char is signed, a byte of 0x80 or more would become a negative int, so
// the high-byte row gives 0xe9 directly.
std::vector<int> bytes(std::string_view s) { return std::vector<int>(s.begin(), s.end()); }

struct Row {
  const char* name;
  std::vector<int> inputs;
  std::vector<KeyEvent> expected;
};

TEST(KeyDecoder, TurnsTerminalInputIntoKeys) {
  // Alt keys carry character 0, so they are not typed as text as well. In "\x1b[1;5D" the second
  // parameter is one more than the modifier bits: 5 means Ctrl, 2 means Shift. Curses function
  // keys count on past F12, so offset 13 is 12 + 1, Shift+F2. After "\x1b[M" three more bytes
  // belong to the mouse report, which leaves just the k.
  const std::vector<Row> rows = {
      {"letter", {'a'}, {{'A', 'a', 0}}},
      {"capital", {'Q'}, {{'Q', 'Q', KEY_SHIFT}}},
      {"digit", {'7'}, {{'7', '7', 0}}},
      {"punctuation types without a key code", {'!'}, {{0, '!', 0}}},
      {"a dot is not VK_DELETE", {'.'}, {{0, '.', 0}}},
      {"high byte", {0xe9}, {{0, 0xe9, 0}}},
      {"tab", {'\t'}, {{VK_TAB, '\t', 0}}},
      {"carriage return", {'\r'}, {{VK_RETURN, '\r', 0}}},
      {"line feed is Enter too", {'\n'}, {{VK_RETURN, '\r', 0}}},
      {"delete byte is backspace", {127}, {{VK_BACK, 8, 0}}},
      {"control letter", {3}, {{'C', 3, KEY_CONTROL}}},
      {"lone Esc after the delay", {27}, {{VK_ESCAPE, 27, 0}}},
      {"Alt+letter", {27, 'f'}, {{'F', 0, KEY_ALT}}},
      {"Alt+capital", {27, 'X'}, {{'X', 0, KEY_SHIFT | KEY_ALT}}},
      {"Alt+Space", {27, ' '}, {{' ', 0, KEY_ALT}}},
      {"Esc Esc", {27, 27}, {{VK_ESCAPE, 27, 0}, {VK_ESCAPE, 27, 0}}},
      {"Esc then a key curses decoded is Alt+key", {27, tty_down}, {{VK_DOWN, 0, KEY_ALT}}},
      {"curses Shift-Tab", {tty_back_tab}, {{VK_TAB, 0, KEY_SHIFT}}},
      {"raw Shift-Tab", bytes("\x1b[Z"), {{VK_TAB, 0, KEY_SHIFT}}},
      {"raw arrow", bytes("\x1b[A"), {{VK_UP, 0, 0}}},
      {"application-mode arrow", bytes("\x1bOB"), {{VK_DOWN, 0, 0}}},
      {"raw Shift+Right", bytes("\x1b[1;2C"), {{VK_RIGHT, 0, KEY_SHIFT}}},
      {"raw Ctrl+Left", bytes("\x1b[1;5D"), {{VK_LEFT, 0, KEY_CONTROL}}},
      {"raw Delete", bytes("\x1b[3~"), {{VK_DELETE, 0, 0}}},
      {"raw Page Down", bytes("\x1b[6~"), {{VK_NEXT, 0, 0}}},
      {"raw F5", bytes("\x1b[15~"), {{VK_F1 + 4, 0, 0}}},
      {"raw F10", bytes("\x1b[21~"), {{VK_F1 + 9, 0, 0}}},
      {"raw F12", bytes("\x1b[24~"), {{VK_F1 + 11, 0, 0}}},
      {"raw F1 in SS3 form", bytes("\x1bOP"), {{VK_F1, 0, 0}}},
      {"unknown sequence is dropped, next key kept", bytes("\x1b[99~x"), {{'X', 'x', 0}}},
      {"mouse report in pieces is dropped whole", bytes("\x1b[M ()k"), {{'K', 'k', 0}}},
      {"Alt+[ typed by hand is nothing", {27, '['}, {}},
      {"Alt+digit", {27, '3'}, {{'3', 0, KEY_ALT}}},
      {"curses F2", {tty_function_1 + 1}, {{VK_F1 + 1, 0, 0}}},
      {"curses F14 is Shift+F2", {tty_function_1 + 13}, {{VK_F1 + 1, 0, KEY_SHIFT}}},
      {"curses arrows and keys",
       {tty_up, tty_home, tty_page_down, tty_delete},
       {{VK_UP, 0, 0}, {VK_HOME, 0, 0}, {VK_NEXT, 0, 0}, {VK_DELETE, 0, 0}}},
      {"curses Backspace and Enter",
       {tty_backspace, tty_enter},
       {{VK_BACK, 8, 0}, {VK_RETURN, '\r', 0}}},
      {"text",
       bytes("hi there"),
       {{'H', 'h', 0},
        {'I', 'i', 0},
        {' ', ' ', 0},
        {'T', 't', 0},
        {'H', 'h', 0},
        {'E', 'e', 0},
        {'R', 'r', 0},
        {'E', 'e', 0}}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(decode(row.inputs), row.expected) << row.name;
  }
}

TEST(KeyDecoder, HoldsAnEscapeUntilTheDelayOrTheNextInput) {
  KeyDecoder d;
  EXPECT_TRUE(d.feed(27).empty());
  EXPECT_TRUE(d.pending());
  EXPECT_EQ(d.feed('b'), (std::vector<KeyEvent>{{'B', 0, KEY_ALT}}));
  EXPECT_FALSE(d.pending());
  // The Esc was used up by Alt+b, so the delay has nothing left to release.
  EXPECT_TRUE(d.escape_delay_passed().empty());

  EXPECT_TRUE(d.feed(27).empty());
  EXPECT_TRUE(d.feed('[').empty());
  EXPECT_TRUE(d.feed('1').empty());
  EXPECT_TRUE(d.pending());
  // A sequence cut off by the delay is lost rather than typed as text.
  EXPECT_TRUE(d.escape_delay_passed().empty());
  EXPECT_FALSE(d.pending());
  EXPECT_EQ(d.feed('z'), (std::vector<KeyEvent>{{'Z', 'z', 0}}));
}

// Fifty nines are far beyond an int. The sequence must still end at '~' and be dropped as unknown,
// leaving the k to decode normally.
TEST(KeyDecoder, HugeParametersDoNotOverflow) {
  std::vector<int> in = bytes("\x1b[");
  for (int i = 0; i < 50; ++i) in.push_back('9');
  in.push_back('~');
  in.push_back('k');
  EXPECT_EQ(decode(in), (std::vector<KeyEvent>{{'K', 'k', 0}}));
}

}  // namespace
}  // namespace platform::win::tty
