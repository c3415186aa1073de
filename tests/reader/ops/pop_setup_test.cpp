#include "reader/ops/pop_setup.h"

#include <gtest/gtest.h>

#include "reader/config/options.h"
#include "reader/core/reader.h"
#include "tests/reader/core/screen_fixture.h"

namespace orv {
namespace {

TEST(Scramble, IsItsOwnInverseAndLeavesTheRestAlone) {
  // Covers every byte value except zero.
  std::string every;
  for (int c = 1; c < 256; ++c) every += char(c);
  EXPECT_EQ(scramble(scramble(every)), every);
  EXPECT_EQ(scramble(" \t\n\x7f"), " \t\n\x7f");
  // The first and last printable characters trade places, which shows that both ends of the range
  // are included.
  EXPECT_EQ(scramble("!~"), "~!");
  EXPECT_EQ(scramble("secret"), scramble("secret"));
  EXPECT_NE(scramble("secret"), "secret");
  // No printable character becomes a blank or a tab, so orv.rc keeps the value whole.
  for (int c = '!'; c <= '~'; ++c) EXPECT_NE(scramble(std::string(1, char(c)))[0], ' ') << c;
  // The high bit stays: an 8-bit password keeps its length and bytes above 127.
  EXPECT_EQ(static_cast<unsigned char>(scramble("\xe9")[0]) & 0x80, 0x80);
}

class PopSetup : public ScreenFixture {
 protected:
};

TEST_F(PopSetup, AsksServerThenPasswordWithoutEcho) {
  terminal.type("pop.example.com\rs3cret\r");
  pop_setup(reader);
  EXPECT_EQ(reader.options.popserver, "pop.example.com");
  EXPECT_EQ(reader.pop_password, "s3cret");
  EXPECT_EQ(reader.options.popsignature, "");  // kept for the session only, for no file
  const std::string& asking_password = terminal.screens.back();
  EXPECT_NE(asking_password.find("POP Server Setup"), std::string::npos);
  EXPECT_NE(asking_password.find("Username:   joe"), std::string::npos);
  EXPECT_NE(
      asking_password.find("Note. passwd IS case sensitive! Becareful since it is not echoed!"),
      std::string::npos);
  for (const std::string& s : terminal.screens) EXPECT_EQ(s.find("s3cret"), std::string::npos);
}

TEST_F(PopSetup, EmptyServerAbortsAndANewServerForgetsThePassword) {
  terminal.type("\r");
  pop_setup(reader);
  EXPECT_EQ(reader.options.popserver, "");
  EXPECT_EQ(get_pop_password(reader), 1);  // input has ended: nothing typed
  EXPECT_EQ(reader.screen.error_text, "POP Setup Aborted!");

  reader.options.popsignature = scramble("old");
  reader.options.popserver = "";
  reader.pop_password = "old";
  terminal.type("new.example.com\rnewpass\r");
  pop_setup(reader);
  EXPECT_EQ(reader.pop_password, "newpass");
  EXPECT_EQ(reader.options.popsignature, "");
}

// The password of an older orv.rc is taken once for the session and then forgotten by the
// options, so that no save writes it again; a password once typed is not asked again.
TEST_F(PopSetup, AnOldSignatureIsTakenOnceAndTheSessionKeepsThePassword) {
  reader.options.popserver = "pop.example.com";
  reader.options.popsignature = scramble("kept");
  EXPECT_EQ(get_pop_password(reader), 0);
  EXPECT_EQ(reader.pop_password, "kept");
  EXPECT_EQ(reader.options.popsignature, "");
  EXPECT_TRUE(terminal.screens.empty());

  reader.pop_password.clear();
  terminal.type("typed\r");
  EXPECT_EQ(get_pop_password(reader), 0);
  EXPECT_EQ(reader.pop_password, "typed");
  size_t asked = terminal.screens.size();
  EXPECT_EQ(get_pop_password(reader), 0);  // the next fetch of the session asks nothing
  EXPECT_EQ(terminal.screens.size(), asked);
  EXPECT_EQ(reader.options.popsignature, "");
}

TEST_F(PopSetup, PasswordIsCutTo31Characters) {
  reader.options.popserver = "pop.example.com";
  terminal.type(std::string(40, 'p') + "\r");
  EXPECT_EQ(get_pop_password(reader), 0);
  EXPECT_EQ(reader.pop_password, std::string(31, 'p'));
}

}  // namespace
}  // namespace orv
