#include "reader/compose/returnadd.h"

#include <gtest/gtest.h>

#include "reader/config/options.h"
#include "reader/screen/messages.h"
#include "tests/reader/core/screen_fixture.h"

namespace orv {
namespace {

class ReturnAddress : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    reader_paths.host_name = "myhost";
    reader_paths.host_full_name = "myhost.example.org";
  }
  std::string return_address_of(const std::string& message) {
    open(write_folder("box", message));
    std::string out;
    get_return_address(out, 0);
    return out;
  }
};

TEST_F(ReturnAddress, FromATable) {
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
    SetUp();
    EXPECT_EQ(return_address_of(row.message), row.address) << row.message;
  }
}

TEST_F(ReturnAddress, AMessageTheUserSentIsAnsweredToItsRecipients) {
  open(write_folder("box",
                    "From joe Mon Jan  4 10:00:00 1993\nFrom: To: elsewhere\n"
                    "To: carl@c.example,\n\tdora@d.example\n\nb\n"));
  std::string out;
  EXPECT_EQ(get_return_address(out, 0), 1);
  EXPECT_EQ(out, "carl@c.example, \tdora@d.example");
  EXPECT_EQ(get_return_address(out, 5), 0);
  EXPECT_EQ(error_text, "6 not a valid message number!");
}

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

TEST(RouteFormat, Examples) {
  EXPECT_EQ(route_format("relay!user@host"), "relay!%s");
  EXPECT_EQ(route_format("user@host"), "%s");
  EXPECT_EQ(route_format("u%h@gw"), "%s%%h@gw");
  EXPECT_EQ(route_format("a!b!c"), "a!b!%s");
}

TEST_F(ReturnAddress, GroupReplyListsTheOthersOnceAndNeverTheUser) {
  options.alternatives = {"joe@old.example"};
  open(write_folder("box",
                    "From x Mon Jan  4 10:00:00 1993\nFrom: relay!joe\n"
                    "To: joe, relay!anne, Bob <bob@b.example>\n"
                    "Cc: bob@b.example, joe@old.example,\n carl@c.example (Carl)\n\nb\n"));
  EXPECT_EQ(collect_recipients(0, "relay!joe"),
            "relay!anne, relay!bob@b.example, relay!carl@c.example");
  // A hop seen before cuts the route back to it: relay!relay!anne is relay!anne.
  std::string list;
  EXPECT_EQ(add_to_list("relay!relay!anne", list), 0);
  EXPECT_EQ(list, "relay!anne");
  EXPECT_EQ(add_to_list("relay!anne", list), 1);
  EXPECT_EQ(list, "relay!anne");
}

TEST_F(ReturnAddress, GroupReplyOnARealListMessage) {
  ORV_REQUIRE_CORPUS();
  open(orv_test::corpus_dir() + "/mbox/list-archive.mbox");
  auto index_of = [](std::string_view from, std::string_view subject) {
    for (int i = 1; i <= folder_state.message_count; ++i) {
      const MessageHeader* m = folder_state.message(i);
      if (m->from().find(from) != std::string_view::npos && m->subject().find(subject) == 0)
        return i - 1;
    }
    return -1;
  };
  int park = index_of("William Park", "Re: File Conversion");
  int lincoln = index_of("Lincoln", "Re: File Conversion");
  ASSERT_GE(park, 0);
  ASSERT_GE(lincoln, 0);
  std::string to;
  get_return_address(to, park);
  EXPECT_EQ(to, "parkw@better.net");  // its Reply-To, as it stands
  get_return_address(to, lincoln);
  EXPECT_EQ(to.substr(0, to.find(' ')), "dlincol1@ford.com");
  EXPECT_EQ(collect_recipients(lincoln, "dlincol1@ford.com"),
            "jeffrey.krzysztow@pvii.com, parkw@better.net, Mark_Sappol@ipicorp.com, "
            "magick@wizards.dupont.com");
}

TEST_F(ReturnAddress, BounceAsksAndSaysRemailIsNotThereYet) {
  open(write_folder("box", make_message(1)));
  folder_state.current = 1;
  terminal.type("carl@c.example\ry");
  EXPECT_EQ(bounce(), 1);
  EXPECT_EQ(error_text, "Remail not working yet. Sorry!");
  terminal.type("carl@c.example\rn");
  bounce();
  EXPECT_EQ(error_text, "Bounce of message cancelled.");
  terminal.type("\r");
  EXPECT_EQ(bounce(), 0);
}

}  // namespace
}  // namespace orv
