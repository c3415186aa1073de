/*
 * Checks what a reply, forward or bounce is addressed to and titled: subject prefixes, the route
 * template, the list for a group reply and the dialogue of a bounce. The tests with a folder share
 * the fixture's reader, and open has to run before they ask for recipients. Messages are counted
 * from 1 in the folder, but collect_recipients and return_address take an index from 0.
 */
#include "reader/compose/returnadd.h"

#include <gtest/gtest.h>

#include "reader/config/options.h"
#include "reader/core/reader.h"
#include "reader/ops/return_address.h"
#include "tests/reader/core/screen_fixture.h"

namespace orv {
namespace {

class ReplyCommands : public ScreenFixture {
 protected:
  // The base set-up runs first, so nothing in it can replace these fixed host names.
  void SetUp() override {
    ScreenFixture::SetUp();
    reader.paths.host_name = "myhost";
    reader.paths.host_full_name = "myhost.example.org";
  }
};

// "RE:" and "re:" count as a prefix already there, but the match is not free of case: "rE:" is
// taken as plain text and gets a second prefix. The forward mark counts only in brackets and after
// other text, so a subject that is nothing but "(fwd)" gets another.
TEST(ReplySubjects, ReAndFwdRules) {
  EXPECT_EQ(reply_subject("RE: plans"), "RE: plans");
  EXPECT_EQ(reply_subject("re: plans"), "re: plans");
  EXPECT_EQ(reply_subject("rE: plans"), "Re: rE: plans");
  EXPECT_EQ(reply_subject(""), "Re: your mail");
  EXPECT_EQ(forward_subject("notes (fwd)"), "notes (fwd)");
  EXPECT_EQ(forward_subject("notes"), "notes (fwd)");
  EXPECT_EQ(forward_subject("fwd"), "fwd (fwd)");
  EXPECT_EQ(forward_subject("(fwd)"), "(fwd) (fwd)");
  EXPECT_EQ(forward_subject(""), "Forwarded mail...");
}

// The result is a printf-style template with %s in the user's place. A percent sign of the address
// itself is doubled so that formatting gives it back: "%s%%h@gw" filled with "u" is u%h@gw again.
// With several hops, only what follows the last "!" is replaced.
TEST(RouteFormat, Examples) {
  EXPECT_EQ(route_format("relay!user@host"), "relay!%s");
  EXPECT_EQ(route_format("user@host"), "%s");
  EXPECT_EQ(route_format("u%h@gw"), "%s%%h@gw");
  EXPECT_EQ(route_format("a!b!c"), "a!b!%s");
}

TEST_F(ReplyCommands, GroupReplyListsTheOthersOnceAndNeverTheUser) {
  reader.options.alternatives = {"joe@old.example"};
  open(write_folder("box",
                    "From x Mon Jan  4 10:00:00 1993\nFrom: relay!joe\n"
                    "To: joe, relay!anne, Bob <bob@b.example>\n"
                    "Cc: bob@b.example, joe@old.example,\n carl@c.example (Carl)\n\nb\n"));
  EXPECT_EQ(collect_recipients(reader, 0, "relay!joe"),
            "relay!anne, relay!bob@b.example, relay!carl@c.example");
  // A hop seen before cuts the route back to it: relay!relay!anne is relay!anne.
  std::string list;
  EXPECT_EQ(add_to_list(reader.screen, "relay!relay!anne", list), 0);
  EXPECT_EQ(list, "relay!anne");
  // An address already in the list returns 1 and leaves the list as it was; 0 means it was added.
  EXPECT_EQ(add_to_list(reader.screen, "relay!anne", list), 1);
  EXPECT_EQ(list, "relay!anne");
}

TEST_F(ReplyCommands, GroupReplyOnARealListMessage) {
  ORV_REQUIRE_CORPUS();
  open(orv_test::corpus_dir() + "/mbox/list-archive.mbox");
  // Finds the first message whose subject begins with the given text, and turns the folder's count
  // from 1 into an index from 0. The -1 for no match is caught by the asserts below before it can
  // be used as an index.
  auto index_of = [this](std::string_view from, std::string_view subject) {
    for (int i = 1; i <= reader.folder.message_count; ++i) {
      const MessageHeader* m = reader.folder.message(i);
      if (m->from().find(from) != std::string_view::npos && m->subject().find(subject) == 0)
        return i - 1;
    }
    return -1;
  };
  int park = index_of("William Park", "Re: File Conversion");
  int lincoln = index_of("Lincoln", "Re: File Conversion");
  ASSERT_GE(park, 0);
  ASSERT_GE(lincoln, 0);
  auto to = [this](int index) {
    return return_address(reader.screen, reader.folder, reader.paths, index).address;
  };
  EXPECT_EQ(to(park), "parkw@better.net");  // its Reply-To, as it stands
  // More text follows the address after a blank, so only the part before it is compared. Without a
  // blank, find gives npos and substr takes the whole.
  EXPECT_EQ(to(lincoln).substr(0, to(lincoln).find(' ')), "dlincol1@ford.com");
  EXPECT_EQ(collect_recipients(reader, lincoln, "dlincol1@ford.com"),
            "jeffrey.krzysztow@pvii.com, parkw@better.net, Mark_Sappol@ipicorp.com, "
            "magick@wizards.dupont.com");
}

TEST_F(ReplyCommands, BounceAsksAndSaysRemailIsNotThereYet) {
  open(write_folder("box", make_message(1)));
  reader.folder.current = 1;
  // The keys are queued before the call, since bounce reads them while it runs: the address,
  // Return, then the answer to its question.
  terminal.type("carl@c.example\ry");
  EXPECT_EQ(bounce(reader), 1);
  EXPECT_EQ(reader.screen.error_text, "Remail not working yet. Sorry!");
  terminal.type("carl@c.example\rn");
  bounce(reader);
  EXPECT_EQ(reader.screen.error_text, "Bounce of message cancelled.");
  // Return alone gives no address, so bounce ends with 0 and no answer needs to be queued.
  terminal.type("\r");
  EXPECT_EQ(bounce(reader), 0);
}

}  // namespace
}  // namespace orv
