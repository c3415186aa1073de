/*
 * Checks which address an answer goes to. Each case writes a one-message folder, opens it and asks
 * return_address about index 0, comparing the text it returns and, for mail the user sent, the
 * flag own_recipients.
 */
#include "reader/ops/return_address.h"

#include <gtest/gtest.h>

#include "reader/core/reader.h"
#include "tests/reader/core/screen_fixture.h"

namespace orv {
namespace {

class ReturnAddressOf : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    reader.paths.host_name = "myhost";
    reader.paths.host_full_name = "myhost.example.org";
  }
  std::string return_address_of(const std::string& message) {
    open(write_folder("box", message));
    return return_address(reader.screen, reader.folder, reader.paths, 0).address;
  }
};

TEST_F(ReturnAddressOf, FromATable) {
  // Reply-To wins whichever header comes first, and its comment is dropped. From: keeps the name
  // in parentheses. With neither header the "From " line is used, and "remote from gateway" puts
  // the machine in front.
  struct Row {
    const char* message;
    const char* address;
  } rows[] = {
      {"From x@y Mon Jan  4 10:00:00 1993\nFrom: Anne <anne@a.example>\nReply-To: "
       "list@l.example\n\nb\n",
       "list@l.example"},
      {"From x@y Mon Jan  4 10:00:00 1993\nReply-To: (the list) list@l.example\nFrom: "
       "anne@a.example\n\nb\n",
       "list@l.example"},
      {"From x@y Mon Jan  4 10:00:00 1993\nFrom: Anne Smith <anne@a.example>\n\nb\n",
       "anne@a.example (Anne Smith)"},
      {"From x@y Mon Jan  4 10:00:00 1993\nFrom: anne@a.example (Anne)\n\nb\n",
       "anne@a.example (Anne)"},
      {"From joe Mon Jan  4 10:00:00 1993\nSubject: s\n\nb\n", "joe@myhost.example.org (joe)"},
      {"From x Mon Jan  4 10:00:00 1993\n>From bob Mon Jan  4 10:00:00 1993 remote from gateway\n"
       "\nb\n",
       "gateway!bob"},
      {"From x Mon Jan  4 10:00:00 1993\nFrom:\n  folded@f.example\n\nb\n",
       "folded@f.example"},  // the index reads the folded From: too: no name beside the address
  };
  for (const Row& row : rows) {
    // Sets the fixture up again, so each row opens its own folder.
    SetUp();
    EXPECT_EQ(return_address_of(row.message), row.address) << row.message;
  }
}

TEST_F(ReturnAddressOf, AMessageTheUserSentIsAnsweredToItsRecipients) {
  open(write_folder("box",
                    "From joe Mon Jan  4 10:00:00 1993\nFrom: To: elsewhere\n"
                    "To: carl@c.example,\n\tdora@d.example\n\nb\n"));
  ReturnAddress own = return_address(reader.screen, reader.folder, reader.paths, 0);
  EXPECT_TRUE(own.own_recipients);
  // Unfolding the header removes the line end but keeps the tab that began the next line.
  EXPECT_EQ(own.address, "carl@c.example, \tdora@d.example");
  // Indexes count from 0 but the message shows numbers from 1, so index 5 is reported as 6.
  ReturnAddress beyond = return_address(reader.screen, reader.folder, reader.paths, 5);
  EXPECT_FALSE(beyond.own_recipients);
  EXPECT_EQ(beyond.address, "");
  EXPECT_EQ(reader.screen.error_text, "6 not a valid message number!");
}

}  // namespace
}  // namespace orv
