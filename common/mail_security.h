#pragma once
// How the spooler and pop3 reach a real mail provider: TLS for POP3 and SMTP, SMTP AUTH and a
// relay apart from the POP3 server. Kept beside the other keys of the user's section of
// WINORV.INI (MailHost and the rest), each key optional; a profile with none of them gets plain
// POP3 and SMTP to MailHost.
//
//   SmtpHost      the SMTP relay, name[:port]; default MailHost
//   PopSecurity   none | starttls | tls; default tls when the POP3 port is 995, else none
//   SmtpSecurity  none | starttls | tls; default tls when the SMTP port is 465, else none
//   SmtpUser      the name for SMTP AUTH; default the user name
//   SmtpAuth      tls (AUTH only over an encrypted connection; the default) | plaintext (also
//                 over an unencrypted one) | never
//   CAFile        certificates to trust instead of the system's, for a private server
//   PopProtocol   pop3 | imap: how mail is fetched from MailHost; default pop3 (IMAP: port 143
//                 with starttls or none, 993 with tls; default tls when the port is 993)
//   PopFolder     the IMAP folder fetched; default INBOX
//   PopAuth       tls (the fetch password only over an encrypted connection; the default for
//                 IMAP) | plaintext (also over an unencrypted one)
//   PopKeep       yes | no: leave fetched mail on the server (remembered, so it is fetched
//                 once); default no
//   PopKeepDays   with PopKeep: delete a kept message on the server once it is this many days
//                 old (IMAP: by the day it came to the server); default 0, kept for good
//   OAuthTokenCommand  a shell command whose first line of output is an OAuth 2.0 access token:
//                 the IMAP fetch signs in with it (OAUTHBEARER or XOAUTH2) instead of the password
//
// read_mail_security() returns 1 when every key present was understood, 0 when one was not
// (`problem_r` names it; the caller must not connect on a guess).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

enum class MailSecurity { none, starttls, tls };
enum class SmtpAuthUse { tls_only, plaintext, never };

// "none", "starttls", "tls" in any case; false for anything else.
bool parse_mail_security(std::string_view text, MailSecurity& security_r);
const char* mail_security_name(MailSecurity security);

// Ports when the host names none.
uint16_t default_pop3_port(MailSecurity security);  // 110, 110, 995
uint16_t default_smtp_port(MailSecurity security);  // 25, 587, 465

// The security for a host written name[:port] when none was chosen: tls on `tls_port`, else none.
MailSecurity implied_security(std::string_view host, uint16_t tls_port);

struct MailSecuritySettings {
  std::string smtp_host;
  std::optional<MailSecurity> pop_security;
  std::optional<MailSecurity> smtp_security;
  std::string smtp_user;
  SmtpAuthUse smtp_auth = SmtpAuthUse::tls_only;
  std::string ca_file;
  bool imap = false;
  std::string pop_folder;
  bool pop_plaintext_login = false;
  bool pop_keep = false;
  int pop_keep_days = 0;
  std::string oauth_command;
};

int read_mail_security(std::string_view user_name, MailSecuritySettings& settings_r,
                       std::string& problem_r);

// The options of the pop3 command that carry the fetch choices ("--security=tls",
// "--ca-file=FILE", "--protocol=imap", "--folder=NAME", "--plaintext-login", "--keep",
// "--oauth-command=CMD"); none for a profile that sets none of them.
std::vector<std::string> pop3_security_options(const MailSecuritySettings& settings);

}  // namespace orv
