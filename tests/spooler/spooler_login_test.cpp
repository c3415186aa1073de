/*
 * Checks how the spooler's login fields are taken from the command line, how the user's paths
 * follow from them, and how the password is blanked in argv. No window or network is involved. Two
 * tests replace process-wide state, the buffer of std::cin and HOME, and put it back before they
 * end.
 */
#include "spooler/spooler_login.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <sstream>

namespace orv {

namespace {

TEST(SpoolerLogin, CommandLine) {
  // A value may be joined to its switch or follow it; unknown words are skipped, and a switch at
  // the end has no value. password_given separates an empty password from none at all.
  struct {
    std::vector<std::string> words;
    const char *user, *password, *host, *home;
    bool password_given;
  } rows[] = {
      {{"vantd", "-u", "me", "-p", "pw", "-s", "mail:110", "-h", "c:\\orv\\me"},
       "me",
       "pw",
       "mail:110",
       "c:\\orv\\me",
       true},
      {{"vantd", "-ume", "-ppw", "-smail", "-h/home/me"}, "me", "pw", "mail", "/home/me", true},
      {{"vantd", "stray", "-x", "-u", "me"}, "me", "", "", "", false},
      {{"vantd", "-u", "me", "-p", ""}, "me", "", "", "", true},
      {{"vantd", "-u"}, "", "", "", "", false},
  };
  for (const auto& r : rows) {
    SpoolerLoginState s = spooler_command_line(r.words);
    EXPECT_EQ(s.user, r.user) << r.words[1];
    EXPECT_EQ(s.password, r.password) << r.words[1];
    EXPECT_EQ(s.mail_host, r.host) << r.words[1];
    EXPECT_EQ(s.home_dir, r.home) << r.words[1];
    EXPECT_EQ(s.password_given, r.password_given) << r.words[1];
  }
}

TEST(SpoolerLogin, PasswordFromStandardInput) {
  std::istringstream in("from stdin\r\nnext line\n");
  std::streambuf* saved = std::cin.rdbuf(in.rdbuf());
  SpoolerLoginState s = spooler_command_line({"vantd", "-u", "me", "-p", "-"});
  // Restored at once, because std::cin would otherwise point at a buffer that dies with the test.
  std::cin.rdbuf(saved);
  EXPECT_EQ(s.password, "from stdin");
  EXPECT_TRUE(s.password_given);
}

TEST(SpoolerLogin, PlacesOfTheUser) {
  SpoolerLoginState with_home{"me", "", "", "/home/me"};
  EXPECT_EQ(spooler_spool_dir(with_home), "/home/me\\spool");
  EXPECT_EQ(spooler_mailbox(with_home), "/home/me\\me");
  EXPECT_EQ(spooler_folder_dir(with_home), "/home/me\\folders");
  // Without a home directory the spooler takes the reader's default, $HOME.
  const char* old_home = std::getenv("HOME");
  // Copied because setenv may invalidate the pointer that getenv returned.
  std::string saved = old_home ? old_home : "";
  setenv("HOME", "/home/someone", 1);
  SpoolerLoginState without{"me", "", "", ""};
  EXPECT_EQ(spooler_mailbox(without), "/home/someone\\me");
  EXPECT_EQ(spooler_spool_dir(without), "/home/someone\\spool");
  if (old_home)
    setenv("HOME", saved.c_str(), 1);
  else
    unsetenv("HOME");
}

TEST(SpoolerLogin, PasswordIsBlankedWhereTheCommandLineTakesIt) {
  struct {
    std::vector<std::string> words;
    std::vector<std::string> blanked;
  } rows[] = {
      {{"vantd", "-u", "me", "-s", "host", "-p", "pw"},
       {"vantd", "-u", "me", "-s", "host", "-p", "xx"}},
      {{"vantd", "-shost", "-psecret"}, {"vantd", "-shost", "-pxxxxxx"}},
      // A user or host that begins with p is no password.
      {{"vantd", "-u", "-pat", "-h", "/p"}, {"vantd", "-u", "-pat", "-h", "/p"}},
  };
  for (const auto& r : rows) {
    std::vector<std::string> words = r.words;
    std::vector<char*> argv;
    // The pointers lead into the strings' own buffers, so blanking happens in place and keeps the
    // length: the six letters of "secret" become six x's.
    for (std::string& w : words) argv.push_back(w.data());
    blank_spooler_password(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(std::vector<std::string>(argv.begin(), argv.end()), r.blanked) << r.words[1];
  }
}

}  // namespace

}  // namespace orv
