/*
 * Connects the tests to servers that run outside the test process: their addresses and directories
 * come from environment variables, and mail is exchanged through the file system. Messages for
 * POP3 are written straight into a user's Maildir and counted there. What the SMTP server received
 * is read back from pairs of .json and .eml files with the same stem.
 */
#include "tests/interop/spooler/interop_servers.h"

#include <cstdlib>
#include <filesystem>

#include "tests/support/test_support.h"

namespace orv {

namespace fs = std::filesystem;

namespace {

// An unset variable and an empty one give the same result, so interop_servers() treats both as
// missing.
std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

bool interop_servers(InteropServers& s) {
  s.pop3 = env("ORV_TEST_POP3");
  s.pop3_password = env("ORV_TEST_POP3_PASSWORD");
  s.pop3_homes = env("ORV_TEST_POP3_HOMES");
  s.smtp = env("ORV_TEST_SMTP");
  s.smtp_out = env("ORV_TEST_SMTP_OUT");
  return !s.pop3.empty() && !s.pop3_password.empty() && !s.pop3_homes.empty() && !s.smtp.empty() &&
         !s.smtp_out.empty();
}

void fill_maildrop(const InteropServers& servers, const std::string& user,
                   const std::vector<std::string>& messages) {
  // Dovecot works as an unprivileged user: the maildrop must be open to it.
  const fs::path maildir = fs::path(servers.pop3_homes) / user / "Maildir";
  for (const char* sub : {"new", "cur", "tmp"}) fs::create_directories(maildir / sub);
  for (const fs::path& p :
       {maildir.parent_path(), maildir, maildir / "new", maildir / "cur", maildir / "tmp"})
    fs::permissions(p, fs::perms::all);
  // Shared by all calls in the process, so a second fill of the same maildrop gets new names: the
  // third message overall is 1700000003.M3.orvtest.
  static int serial = 0;
  for (const std::string& m : messages) {
    ++serial;
    const std::string name =
        std::to_string(1700000000 + serial) + ".M" + std::to_string(serial) + ".orvtest";
    orv_test::write_file((maildir / "tmp" / name).string(), m);
    fs::permissions(maildir / "tmp" / name, fs::perms::owner_read | fs::perms::owner_write |
                                                fs::perms::group_read | fs::perms::others_read |
                                                fs::perms::others_write);
    // The file is complete and has its permissions before it appears in new, so the server cannot
    // pick up a half-written message.
    fs::rename(maildir / "tmp" / name, maildir / "new" / name);
  }
}

int maildrop_count(const InteropServers& servers, const std::string& user) {
  const fs::path maildir = fs::path(servers.pop3_homes) / user / "Maildir";
  int n = 0;
  // With an error code, a directory that does not exist yields an empty range instead of an
  // exception and counts as 0.
  std::error_code ec;
  for (const char* sub : {"new", "cur"})
    for (const auto& e : fs::directory_iterator(maildir / sub, ec)) n += e.is_regular_file();
  return n;
}

std::vector<ReceivedMessage> received_messages(const InteropServers& servers,
                                               const std::string& marker) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(servers.smtp_out))
    if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  // Directory iteration has no defined order; sorting the stems makes the result repeatable.
  std::sort(names.begin(), names.end());
  std::vector<ReceivedMessage> out;
  for (const std::string& n : names) {
    ReceivedMessage m;
    m.envelope = orv_test::read_file(servers.smtp_out + "/" + n + ".json");
    // The marker is looked for in the envelope alone, so text in a message body cannot select it,
    // and the .eml of other tests' mail is not read.
    if (m.envelope.find(marker) == std::string::npos) continue;
    m.data = orv_test::read_file(servers.smtp_out + "/" + n + ".eml");
    out.push_back(std::move(m));
  }
  return out;
}

}  // namespace orv
