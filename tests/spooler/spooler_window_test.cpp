#include "spooler/spooler_window.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/win/test_driver.h"
#include "resources/embedded.h"
#include "spooler/profile_login.h"
#include "tests/spooler/scripted_transport.h"
#include "tests/support/test_support.h"

namespace orv {

namespace {

using namespace platform::win;
using orv_test::write_file;

// The profile and login box as the window sees them: what it was asked, and a box that is
// either finished with the given fields or cancelled.
class FakeLogin : public SpoolerLogin {
 public:
  void read_profile(SpoolerLoginState& login) override {
    ++profile_reads;
    if (login.mail_host.empty()) login.mail_host = profile_host;
    if (login.home_dir.empty()) login.home_dir = profile_home;
  }
  int login_box(HWND, SpoolerLoginState& login) override {
    ++boxes;
    if (!finish) return 2;
    login.user = "boxuser";
    login.password = "boxpw";
    login.home_dir = profile_home;
    login.mail_host = profile_host;
    return 1;
  }
  std::string profile_host, profile_home;
  bool finish = true;
  int profile_reads = 0, boxes = 0;
};

class SpoolerWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_window_system();
    use_headless();
    ASSERT_GT(resources::register_program("vantd"), 0);
    login.profile_host = "127.0.0.1:1100";
    login.profile_home = scratch.path();
    std::filesystem::create_directories(scratch.file("spool"));
  }
  void TearDown() override { reset_window_system(); }

  SpoolerLoginState command_line() {
    return spooler_command_line({"vantd", "-u", "me", "-p", "secret"});
  }
  int fetches() const {
    return static_cast<int>(std::count(transport.ports.begin(), transport.ports.end(), 1100));
  }
  int sends() const {
    return static_cast<int>(std::count(transport.ports.begin(), transport.ports.end(), 2525));
  }
  void queue_message(int n = 0) {
    const std::string name = "spool/c000000" + std::to_string(n);
    write_file(scratch.file("spool/d000000" + std::to_string(n)), "Subject: x\r\n\r\nbody\r\n");
    write_file(scratch.file(name),
               "T " + std::to_string(n) + "\r\nA 127.0.0.1:2525\r\nF me@x\r\nR you@y\r\n");
  }

  // Logs `window` in as "me" from a profile with `keys` beside the mail host and home, with one
  // message queued, then clicks Fetch New and Send Next.
  HWND fetch_and_send(const std::string& keys, SpoolerWindow& window) {
    setenv("ORV_PROFILE", scratch.file("WINORV.INI").c_str(), 1);
    write_file(scratch.file("WINORV.INI"),
               "[me]\r\nMailHost=127.0.0.1:1100\r\nHomeDir=" + scratch.path() + "\r\n" + keys);
    queue_message();
    HWND box = window.create(SW_SHOWNORMAL);
    run_pending_messages();
    unsetenv("ORV_PROFILE");
    for (int command : {spooler_command::fetch, spooler_command::send_next}) {
      EXPECT_TRUE(click_control(box, command));
      run_pending_messages();
    }
    return box;
  }

  orv_test::ScratchDir scratch;
  FakeLogin login;
  ScriptedTransport transport;  // connects to nothing: every exchange fails at once
  long now = 1000;
};

TEST_F(SpoolerWindowTest, CommandLineUserAndPasswordSkipTheBox) {
  transport.fail_connect = true;
  SpoolerWindow window(command_line(), login, transport, [this] { return now; });
  ASSERT_NE(window.create(SW_SHOWNORMAL), 0);
  run_pending_messages();
  EXPECT_EQ(login.boxes, 0);
  EXPECT_EQ(login.profile_reads, 1);
  EXPECT_EQ(window.login().mail_host, "127.0.0.1:1100");
  EXPECT_EQ(list_text(window.hwnd(), spooler_queue_list, 0), "<Spooler Queue is empty>");
  EXPECT_EQ(GetWindowText(window.hwnd()), "Orv Spooler");

  // Re-Login asks with the box.
  choose_system_menu_item(window.hwnd(), spooler_command::relogin);
  run_pending_messages();
  EXPECT_EQ(login.boxes, 1);
  EXPECT_EQ(window.login().user, "boxuser");
}

TEST_F(SpoolerWindowTest, CancelledLoginEndsTheProgram) {
  login.finish = false;
  SpoolerWindow window(SpoolerLoginState{}, login, transport, [this] { return now; });
  ASSERT_NE(window.create(SW_SHOWNORMAL), 0);
  EXPECT_EQ(run_message_loop(), 0);
  EXPECT_EQ(login.boxes, 1);
  EXPECT_EQ(window.hwnd(), 0);
  EXPECT_TRUE(top_level_windows().empty());
}

TEST_F(SpoolerWindowTest, SharedLoginBoxAndProfile) {
  setenv("ORV_PROFILE", scratch.file("WINORV.INI").c_str(), 1);
  write_file(scratch.file("WINORV.INI"),
             "[boxed]\r\nMailHost=127.0.0.1:1100\r\nHomeDir=" + scratch.path() + "\r\n");
  ProfileLogin profile;
  HWND login_box = 0;
  driver::on_dialog("LOGINBOX", [&](HWND d) {
    login_box = d;
    set_edit_text(d, 140, "boxed");
    type_text(d, "\r");  // Enter: the rest comes from the profile
    driver::then([&] {
      EXPECT_EQ(GetDlgItemText(login_box, 141), "127.0.0.1:1100");
      set_edit_text(login_box, 142, "first");
      click_control(login_box, 100);  // Done
      driver::then([] { PostQuitMessage(0); });
    });
  });
  SpoolerWindow window(SpoolerLoginState{}, profile, transport, [this] { return now; });
  HWND box = window.create(SW_SHOWNORMAL);
  run_message_loop();
  unsetenv("ORV_PROFILE");
  EXPECT_EQ(driver::pending(), 0);
  EXPECT_EQ(window.login().user, "boxed");
  EXPECT_EQ(window.login().password, "first");
  EXPECT_EQ(window.login().mail_host, "127.0.0.1:1100");
  EXPECT_EQ(window.login().home_dir, scratch.path());
  EXPECT_EQ(list_text(box, spooler_queue_list, 0), "<Spooler Queue is empty>");
  EXPECT_NE(orv_test::read_file(scratch.file("WINORV.INI")).find("Password="), std::string::npos);
}

TEST_F(SpoolerWindowTest, ButtonsAndLists) {
  transport.fail_connect = true;
  queue_message();
  SpoolerWindow window(command_line(), login, transport, [this] { return now; });
  HWND box = window.create(SW_SHOWNORMAL);
  run_pending_messages();
  EXPECT_EQ(list_text(box, spooler_queue_list, 0),
            "   0   you@y                                   ");

  ASSERT_TRUE(click_control(box, spooler_command::fetch));
  run_pending_messages();
  EXPECT_EQ(fetches(), 1);
  EXPECT_EQ(list_text(box, spooler_message_list, 0), "Looking up numeric address '127.0.0.1'");
  EXPECT_EQ(list_text(box, spooler_message_list, 1),
            "");  // "\n\nPOP ERROR\n\n" starts with two empty lines
  EXPECT_EQ(list_text(box, spooler_message_list, 3), "POP ERROR");
  EXPECT_TRUE(window.schedule().error());

  ASSERT_TRUE(click_control(box, spooler_command::send_next));
  run_pending_messages();
  EXPECT_EQ(sends(), 1);
  // No connection is a passing failure: the message stays queued, its try counted.
  EXPECT_EQ(list_text(box, spooler_queue_list, 0),
            "   0   you@y                                   ");
  EXPECT_FALSE(std::filesystem::exists(scratch.file("folders/failed")));

  choose_system_menu_item(box, spooler_command::dismiss_error);
  run_pending_messages();
  EXPECT_EQ(list_count(box, spooler_message_list), 0);
  EXPECT_FALSE(window.schedule().error());

  driver::on_dialog("ABOUTBOX", [](HWND about) {
    EXPECT_EQ(GetWindowText(about), "About Vantd");
    click_control(about, 1);
  });
  choose_system_menu_item(box, spooler_command::about);
  run_pending_messages();
  EXPECT_EQ(driver::pending(), 0);

  ASSERT_TRUE(click_control(box, spooler_command::exit));
  run_pending_messages();
  EXPECT_FALSE(IsWindow(box));
}

TEST_F(SpoolerWindowTest, MissingMailHostIsOnlyALine) {
  login.profile_host.clear();
  SpoolerWindow window(command_line(), login, transport, [this] { return now; });
  HWND box = window.create(SW_SHOWNORMAL);
  run_pending_messages();
  click_control(box, spooler_command::fetch);
  run_pending_messages();
  EXPECT_EQ(list_text(box, spooler_message_list, 0), "Mail server host has not been specified!");
  EXPECT_FALSE(window.schedule().error());
  EXPECT_TRUE(transport.ports.empty());
}

TEST_F(SpoolerWindowTest, ClockWorksOnlyWhileMinimized) {
  transport.fail_connect = true;
  queue_message(0);
  queue_message(1);
  SpoolerWindow window(command_line(), login, transport, [this] { return now; });
  HWND box = window.create(SW_SHOWNORMAL);

  // Each step first checks what idle processing did at the clock of the step before, then moves
  // the clock on (and posts a message, after which idle processing is due at once).
  std::vector<std::string> icons;
  auto at = [&](long t, std::function<void()> check) {
    driver::then([&, t, check] {
      check();
      now = 1000 + t;
      PostMessage(box, WM_NULL);
    });
  };
  at(100, [&] {});  // shown normally for 100 s
  at(101, [&] {
    EXPECT_EQ(fetches() + sends(), 0);
    choose_system_menu_item(box, spooler_command::minimise);
  });
  at(131, [&] {  // both were due long ago: they ran at once
    EXPECT_EQ(fetches(), 1);
    EXPECT_EQ(sends(), 1);
  });
  at(132, [&] { EXPECT_EQ(fetches(), 1); });
  at(146, [&] { EXPECT_EQ(fetches(), 2); });  // more than 30 s after the last fetch
  at(147, [&] { EXPECT_EQ(sends(), 1); });
  at(153, [&] { EXPECT_EQ(sends(), 2); });  // more than 45 s after the last send
  // The failures set the error state: the icon blinks at the pace of the icon check.
  for (long t = 159; t <= 183; t += 6)
    at(t, [&] { icons.push_back(find_window(box)->drawn_icon); });
  at(184, [&] { choose_system_menu_item(box, SC_RESTORE); });
  at(300, [&] {});
  at(301, [&] { click_control(box, spooler_command::exit); });
  EXPECT_EQ(run_message_loop(), 0);
  EXPECT_FALSE(driver::stalled());
  EXPECT_EQ(fetches(), 3);  // 101, 132, 163; none after the restore at 184
  EXPECT_EQ(sends(), 2);    // 101 and 147
  ASSERT_EQ(icons.size(), 5u);
  for (size_t i = 1; i < icons.size(); ++i) EXPECT_NE(icons[i], icons[i - 1]) << i;
  for (const std::string& icon : icons) EXPECT_TRUE(icon == "ERRMAIL" || icon == "NOMAIL") << icon;
}

TEST_F(SpoolerWindowTest, MinimizedIconFollowsTheMailbox) {
  SpoolerWindow window(command_line(), login, transport, [this] { return now; });
  HWND box = window.create(SW_MINIMIZE);
  std::vector<std::string> icons;
  auto at = [&](long t, std::function<void()> step) {
    driver::then([&, t, step] {
      step();
      now = 1000 + t;
      PostMessage(box, WM_NULL);
    });
  };
  auto record = [&] { icons.push_back(find_window(box)->drawn_icon); };
  at(1, [&] { write_file(scratch.file("me"), ""); });
  at(7, record);
  at(8, [&] {
    record();
    write_file(scratch.file("me"), "From x Mon Jan  1 00:00:00 2024\r\n\r\nhi\r\n");
  });
  at(9, record);
  at(14, record);
  at(15, [&] {
    record();
    PostQuitMessage(0);
  });
  run_message_loop();
  // An empty mailbox is no mail; once it holds something, the next icon check (more than 5 s
  // after the one at 7) shows MAIL.
  EXPECT_EQ(icons, (std::vector<std::string>{"NOMAIL", "NOMAIL", "NOMAIL", "NOMAIL", "MAIL"}));
}

// A server that takes its time: while the first reply is awaited, the user clicks Fetch and
// Show Q.
class SlowTransport : public ScriptedTransport {
 public:
  using ScriptedTransport::ScriptedTransport;
  long receive(char* buffer, size_t size, int timeout_ms) override {
    ++depth;
    max_depth = std::max(max_depth, depth);
    if (box != 0 && !clicked) {
      clicked = true;
      click_control(box, spooler_command::fetch);
      click_control(box, spooler_command::show_queue);
    }
    long got = ScriptedTransport::receive(buffer, size, timeout_ms);
    if (clicked && !checked) {
      checked = true;
      MSG msg;
      left_waiting = PeekMessage(&msg, PM_NOREMOVE);
    }
    --depth;
    return got;
  }
  HWND box = 0;
  bool clicked = false, checked = false, left_waiting = true;
  int depth = 0, max_depth = 0;
};

TEST_F(SpoolerWindowTest, WindowStaysAliveWhileWaitingAndCommandsRunAfterwards) {
  SlowTransport slow("+OK\r\n-ERR who\r\n+OK\r\n");
  SpoolerWindow window(command_line(), login, slow, [this] { return now; });
  HWND box = window.create(SW_SHOWNORMAL);
  run_pending_messages();
  slow.box = box;
  ASSERT_TRUE(click_control(box, spooler_command::fetch));
  run_pending_messages();
  // The clicks were taken from the queue during the wait, and the second Fetch ran after the
  // first, never inside it.
  EXPECT_TRUE(slow.checked);
  EXPECT_FALSE(slow.left_waiting);
  EXPECT_EQ(slow.max_depth, 1);
  EXPECT_EQ(slow.ports.size(), 2u);
}

}  // namespace

namespace {

// The profile's TLS keys reach the exchanges: POP3S to the mail host, the queue to SmtpHost.
TEST_F(SpoolerWindowTest, ProfileChoosesTlsAndTheRelay) {
  ProfileLogin profile;
  SpoolerWindow window(command_line(), profile, transport, [this] { return now; });
  fetch_and_send(
      "PopSecurity=tls\r\nSmtpHost=127.0.0.1:2626\r\nSmtpSecurity=tls\r\nCAFile=/my/ca.pem\r\n",
      window);
  EXPECT_EQ(transport.ports, (std::vector<uint16_t>{1100, 2626}));
  EXPECT_EQ(transport.tls_starts,
            (std::vector<std::string>{"127.0.0.1 /my/ca.pem", "127.0.0.1 /my/ca.pem"}));
}

TEST_F(SpoolerWindowTest, ProfileChoosesImap) {
  ProfileLogin profile;
  SpoolerWindow window(command_line(), profile, transport, [this] { return now; });
  HWND box = fetch_and_send("PopProtocol=imap\r\nPopAuth=plaintext\r\n", window);
  // The scripted server says nothing: the IMAP retriever reports the lost connection.
  std::string lines;
  for (int i = 0; i < 20; ++i) lines += list_text(box, spooler_message_list, i) + "\n";
  EXPECT_NE(lines.find("IMAP ERROR"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("POP ERROR"), std::string::npos) << lines;
  EXPECT_EQ(transport.ports.front(), 1100);
}

// Minimized, with a connection of its own for the IMAP fetch: the first fetch ends in IDLE, and
// the server's announcement of a new message fetches it on the same session at once, not at
// the next round.
TEST_F(SpoolerWindowTest, ImapIdleFetchesWhatTheServerAnnounces) {
  auto literal = [](const std::string& text) {
    return "{" + std::to_string(text.size()) + "}\r\n" + text;
  };
  ScriptedTransport imap(
      "* OK [CAPABILITY IMAP4rev1 AUTH=PLAIN SASL-IR UIDPLUS IDLE] hi\r\n"
      "A0001 OK [CAPABILITY IMAP4rev1 UIDPLUS IDLE] in\r\n* 1 EXISTS\r\n"
      "* OK [UIDVALIDITY 9] x\r\nA0002 OK sel\r\n* SEARCH 3\r\nA0003 OK\r\n"
      "* 1 FETCH (UID 3 BODY[] " +
      literal("Subject: first\r\n\r\n1\r\n") +
      ")\r\nA0004 OK\r\nA0005 OK\r\nA0006 OK\r\n+ idling\r\n* 2 EXISTS\r\n"
      "A0007 OK done\r\nA0008 OK\r\n* SEARCH 4\r\nA0009 OK\r\n* 2 FETCH (UID 4 BODY[] " +
      literal("Subject: second\r\n\r\n2\r\n") +
      ")\r\nA0010 OK\r\nA0011 OK\r\nA0012 OK\r\n+ idling\r\n");
  setenv("ORV_PROFILE", scratch.file("WINORV.INI").c_str(), 1);
  write_file(scratch.file("WINORV.INI"),
             "[me]\r\nMailHost=127.0.0.1:1100\r\nHomeDir=" + scratch.path() +
                 "\r\nPopProtocol=imap\r\nPopAuth=plaintext\r\n");
  ProfileLogin profile;
  SpoolerWindow window(
      command_line(), profile, transport, [this] { return now; }, &imap);
  HWND box = window.create(SW_SHOWNORMAL);
  auto at = [&](long t, std::function<void()> check) {
    driver::then([&, t, check] {
      check();
      now = 1000 + t;
      PostMessage(box, WM_NULL);
    });
  };
  at(100, [&] { choose_system_menu_item(box, spooler_command::minimise); });
  at(101, [&] {});  // the round's fetch ran at once (the first is due), and ended idling
  at(102, [&] {});  // the announcement was seen, and its fetch ran
  at(103, [&] {
    const std::string box_text = orv_test::read_file(scratch.file("me"));
    EXPECT_NE(box_text.find("Subject: first\n"), std::string::npos) << box_text;
    EXPECT_NE(box_text.find("Subject: second\n"), std::string::npos) << box_text;
    EXPECT_EQ(imap.ports.size(), 1u);  // one session for both
    EXPECT_TRUE(imap.sent.ends_with("A0012 UID EXPUNGE 4\r\nA0013 IDLE\r\n")) << imap.sent;
    choose_system_menu_item(box, SC_RESTORE);
  });
  at(104, [&] { click_control(box, spooler_command::exit); });
  EXPECT_EQ(run_message_loop(), 0);
  unsetenv("ORV_PROFILE");
  EXPECT_FALSE(driver::stalled());
}

TEST_F(SpoolerWindowTest, ASettingNotUnderstoodStopsEveryExchange) {
  ProfileLogin profile;
  SpoolerWindow window(command_line(), profile, transport, [this] { return now; });
  HWND box = fetch_and_send("SmtpSecurity=ssl\r\n", window);
  EXPECT_TRUE(transport.ports.empty());
  const std::string problem =
      "SmtpSecurity of me in WINORV.INI is \"ssl\": it must be none, starttls or tls";
  EXPECT_EQ(list_text(box, spooler_message_list, 0), problem);
  EXPECT_EQ(list_text(box, spooler_message_list, 1), problem);
  EXPECT_TRUE(window.schedule().error());
  EXPECT_EQ(list_text(box, spooler_queue_list, 0),
            "   0   you@y                                   ");
}

}  // namespace

}  // namespace orv
