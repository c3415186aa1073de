/*
 * Types keys at the encryption prompt and checks what the reader remembers. Encrypting asks twice
 * and starts over until both answers agree, while decrypting asks once. The agreed key is kept in
 * reader.cipher and also sets up the cipher there, which is tested by scrambling a line with it.
 */
#include "reader/core/message_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/message_scrambler.h"
#include "reader/core/reader.h"
#include "reader/screen/text_screen.h"
#include "tests/common/scrambled_lines.h"
#include "tests/reader/core/screen_fixture.h"

namespace orv {
namespace {

using orv_test::scrambled_lines;

class KeyPrompt : public ScreenFixture {};

TEST_F(KeyPrompt, KeysThatDifferAreAskedForAgainAndTheAgreedOneIsRemembered) {
  terminal.type("one\rtwo\rsame\rsame\r");
  prompt_for_key(reader, true);
  EXPECT_EQ(reader.cipher.remembered_key, "same");
  // Four and four keystrokes for the two that differ, then five and five for the pair that agrees,
  // each with its return, make 18. Screen 3 is therefore the one seen just before the first
  // return, screen 7 the one before the second, and screen 8 the start of the second round.
  ASSERT_EQ(terminal.screens.size(), 18u);  // one screen for each key read
  // The typed keys are hidden; the second round starts from the first prompt again.
  std::string after_first = QueuedTerminal::last_line(terminal.screens[3]);
  EXPECT_EQ(after_first, "Enter encryption key: ###");
  std::string after_second = QueuedTerminal::last_line(terminal.screens[7]);
  EXPECT_EQ(after_second, "Please enter it again: ###");
  EXPECT_EQ(QueuedTerminal::last_line(terminal.screens[8]), "Enter encryption key:");
  EXPECT_NE(terminal.screens[8].find("Your keys were not the same!"), std::string::npos);
  // Once the keys agree, both prompt rows are blank again and the complaint about the first round
  // has not been left as an error.
  EXPECT_EQ(terminal.row(reader.screen.lines - 1), "");
  EXPECT_EQ(terminal.row(reader.screen.lines - 2), "");
  EXPECT_EQ(reader.screen.error_text, "");
  // The cipher is set up from it.
  EXPECT_EQ(scrambled_lines("same", {"text"})[0], [this] {
    std::string t = "text";
    cipher_line(t, reader.cipher);
    return t;
  }());
}

TEST_F(KeyPrompt, DecryptingAsksOnceAndLongKeysAreCutToTheField) {
  terminal.type(std::string(60, 'k') + "\r");
  prompt_for_key(reader, false);
  EXPECT_EQ(reader.cipher.remembered_key, std::string(key_field_limit, 'k'));
  // The letters beyond the field's limit are read and dropped. If they stayed in the queue, the
  // next prompt would take them as its answer.
  EXPECT_TRUE(terminal.keys.empty());
  EXPECT_NE(terminal.screens.front().find("Enter decryption key:"), std::string::npos);
}

}  // namespace
}  // namespace orv
