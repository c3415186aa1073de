#pragma once
// The command line of the POP3 retriever:
//   pop3 [-d] [-f user | -u user] [-p password] [-v] [--security=none|starttls|tls]
//        [--ca-file=FILE] [--protocol=pop3|imap] [--folder=NAME] [--plaintext-login] [--keep]
//        [--oauth-command=CMD] [--keep-days=N]
//        <mailbox file> <host> [debug value]
// Option letters may share a word; a letter that takes a value takes the rest of its word or
// else the next word. Without --security the connection is TLS when the host's port is 995,
// else plain; "starttls" asks for STLS (RFC 2595) and "tls" connects to 995 unless a port is
// named. --keep leaves the messages on the server whatever -d says (their ids are remembered,
// so each is fetched once).

#include <optional>
#include <string>
#include <vector>

#include "common/mail_security.h"

namespace orv {

struct Pop3Arguments {
  bool delete_after = false;
  std::string user;                     // "-f" or "-u"; empty when neither was given
  std::optional<std::string> password;  // "-p"; absent when not given
  std::string mailbox;
  std::string host;
  std::optional<int> debug_value;
  bool version = false;  // "-v": show the version and stop
  std::optional<orv::MailSecurity> security;
  std::string ca_file;  // certificates to trust instead of the system's
  // IMAP instead of POP3 (--protocol=imap), the folder fetched (--folder=NAME, default INBOX),
  // and the IMAP password allowed over an unencrypted connection (--plaintext-login).
  bool imap = false;
  std::string folder;
  bool plaintext_login = false;
  // Sign in with OAuth 2.0 (XOAUTH2 or OAUTHBEARER) with the token this shell command prints
  // (--oauth-command=CMD) instead of the password.
  std::string oauth_command;
  // With --keep: messages older than this many days are deleted there once stored
  // (--keep-days=N): for IMAP by the day the server took them, for POP3 (whose server gives no
  // such day) by the day they were stored here; 0 keeps them for good.
  int keep_days = 0;
};

// 1 parsed, 0 the usage must be shown (`problem_r` holds a line to show before it, or is
// empty).
[[nodiscard]] int pop3_parse_arguments(const std::vector<std::string>& words, Pop3Arguments& args_r,
                                       std::string& problem_r);

// Overwrites the value of every "-p" in argv (the word after it, or the rest of "-pWORD"), so the
// process list shows a password given on the command line no longer than it takes to start.
// Call after copying the words.
void blank_password_arguments(int argc, char** argv);

}  // namespace orv
