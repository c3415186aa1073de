// "[encode]" sections: scrambled on the way out (the sent message and the folder copy each
// from the start of the key stream), unscrambled by the pager with the right key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/message_scrambler.h"
#include "reader/compose/compose.h"
#include "reader/core/newmbox.h"
#include "reader/core/pager.h"
#include "reader/core/reader.h"
#include "tests/common/scrambled_lines.h"
#include "tests/reader/compose/compose_fixture.h"

namespace orv {
namespace {

using orv_test::scrambled_lines;

// send leaves its copy in the sent folder and read_back opens that folder, so send has to come
// first. read_back clears the queued keys and recorded screens itself and can be called again with
// another key.
class Scramble : public Compose {
 protected:
  // Composes and sends `body` with a copy in the sent folder; the key typed twice.
  void send(const std::string& body, const std::string& key) {
    editor_appending(body);
    details("anne@x.example", "Secrets");
    // With copy on and savename off, the copy lands in options.sentmail, where read_back looks for
    // it.
    reader.options.copy = 1;
    reader.options.savename = 0;
    terminal.type(key + "\r" + key + "\r");
    ASSERT_EQ(send_message(reader, "", "", "", false, false), ComposeResult::edited_and_sent);
    EXPECT_TRUE(terminal.keys.empty());
    // One screen is recorded for each key read: "sesame" and its Return are 7 keys, typed twice
    // 14. A higher count would mean a further prompt.
    EXPECT_EQ(terminal.screens.size(), 2 * (key.size() + 1)) << "the key is asked once";
    EXPECT_EQ(reader.screen.error_text, "Mail queued for sending.");
  }
  // The pager's view of the one message of the sent folder, `key` typed at its prompt; the
  // key prompt as it was before Return is in `prompt_screen`.
  std::string read_back(const std::string& key) {
    reader.front = &compose_front;
    reset_folder();
    newmbox(reader, reader.options.sentmail.expanded, false);
    // Cleared after newmbox, so that the screens below are counted from the first letter of the
    // key.
    terminal.keys.clear();
    terminal.screens.clear();
    terminal.type(key + "\ri");
    reader.folder.current = 1;
    show_message(reader, 1);
    // Screen n is the one seen before key n, counted from 0, is read. For "sesame", screen 6 shows
    // all six letters taken and Return still to come. The size is checked first in case the prompt
    // never came.
    prompt_screen = terminal.screens.size() > key.size() ? terminal.screens[key.size()] : "";
    return terminal.screens.back();
  }
  std::string prompt_screen;
};

// Two sections, the second opened by a marker with more text behind it. The other bracketed line
// inside it stays clear but does not close the section, so the third secret is still scrambled.
const std::string body =
    "In the clear.\n"
    "[encode]\n"
    "First secret line.\n"
    "[clear]\n"
    "Between the brackets.\n"
    "[encode] and more on the marker line\n"
    "Second secret line.\n"
    "[a bracketed line stays clear]\n"
    "Third secret line.\n"
    "[clear]\n"
    "The end.\n";

TEST_F(Scramble, BracketedLinesAreScrambledInTheSentMessageAndTheCopyAlike) {
  send(body, "sesame");
  // The three lines go through one call because the key stream runs on from the first section into
  // the second, and the clear lines between take nothing from it.
  std::vector<std::string> expected = scrambled_lines(
      "sesame", {"First secret line.", "Second secret line.", "Third secret line."});
  std::string want = "In the clear.\n[encode]\n" + expected[0] +
                     "\n[clear]\nBetween the brackets.\n[encode] and more on the marker line\n" +
                     expected[1] + "\n[a bracketed line stays clear]\n" + expected[2] +
                     "\n[clear]\nThe end.\n";
  EXPECT_EQ(body_of(queued_data()), want);
  std::string copy = without_crs(orv_test::read_file(reader.options.sentmail.expanded));
  // The empty line before the text ties the match to the start of the body, right after the
  // header.
  EXPECT_NE(copy.find("\n\n" + want), std::string::npos) << copy;
  EXPECT_EQ(copy.find("secret line"), std::string::npos);
}

TEST_F(Scramble, ThePagerShowsTheClearTextWithTheRightKeyAndGarbageWithAWrongOne) {
  send("Hello.\n[encode]\nThe treasure is under the oak.\nDig at noon.\n[clear]\nBye.\n", "sesame");
  std::string right = read_back("sesame");
  // One # stands for each of the six letters, so the key itself is never on the screen.
  EXPECT_EQ(QueuedTerminal::last_line(prompt_screen), "Enter decryption key: ######");
  // The marker lines are dropped from the view: "Bye." follows the last secret line directly.
  EXPECT_NE(right.find("The treasure is under the oak.\nDig at noon.\nBye."), std::string::npos)
      << right;
  EXPECT_EQ(right.find("[encode]"), std::string::npos);
  // Only the case of the last letter differs, which is enough to spoil the text. The lines outside
  // the section do not depend on the key.
  std::string wrong = read_back("sesamE");
  EXPECT_EQ(wrong.find("The treasure"), std::string::npos) << wrong;
  EXPECT_NE(wrong.find("Hello."), std::string::npos) << wrong;
  EXPECT_NE(wrong.find("Bye."), std::string::npos) << wrong;
}

TEST_F(Scramble, AScrambledLoneDotIsSentAsItIsAndReadsBack) {
  std::string key;
  // Tries k0, k1 and so on until one turns the letter x into a lone dot.
  for (int i = 0; i < 10000 && key.empty(); ++i) {
    std::string candidate = "k" + std::to_string(i);
    if (scrambled_lines(candidate, {"x"})[0] == ".") key = candidate;
  }
  ASSERT_FALSE(key.empty());
  send("[encode]\nx\nafter it\n[clear]\n.\n", key);
  // The clear dot is sent with a blank behind it, but the scrambled one must stay bare: an added
  // blank would be unscrambled as a second character.
  EXPECT_EQ(body_of(queued_data()),
            "[encode]\n.\n" + scrambled_lines(key, {"x", "after it"})[1] + "\n[clear]\n. \n");
  std::string shown = read_back(key);
  // The line after the dot has to read back too, which shows that the key stream stayed in step.
  EXPECT_NE(shown.find("\nx\nafter it\n"), std::string::npos) << shown;
}

TEST_F(Scramble, DifferentKeysAreAskedForAgainBeforeAnythingIsSent) {
  editor_appending("[encode]\nsecret\n");
  details("anne@x.example", "Secrets");
  // "one" and "two" do not match, so both entries are asked for again; the text is then scrambled
  // with "key" alone.
  terminal.type("one\rtwo\rkey\rkey\r");
  ASSERT_EQ(send_message(reader, "", "", "", false, false), ComposeResult::edited_and_sent);
  EXPECT_EQ(body_of(queued_data()), "[encode]\n" + scrambled_lines("key", {"secret"})[0] + "\n");
}

}  // namespace
}  // namespace orv
