/*
 * Turns the mail keys of a user's profile section into a MailSecuritySettings record, and the
 * fetch part of such a record into command options. read_mail_security() takes the keys one after
 * another and stops at the first value it cannot understand; pop3_security_options() later renders
 * the record without checking it again. Reading and writing share mail_security_name(), so a
 * profile value of "TLS" comes out as "--security=tls".
 */
#include "common/mail_security.h"

#include <cstdlib>

#include "common/profile.h"
#include "platform/net/host_port.h"
#include "platform/profile/profile_file.h"
#include "platform/text/ascii_case.h"

namespace orv {

namespace {

using platform::text::equal_ascii_blind;

// The key's value without surrounding blanks; empty when absent.
std::string profile_value(const std::string& section, const char* key) {
  // A missing key and one holding only blanks give the same empty result, which lets the callers
  // test for "not set" with empty(). A carriage return is cut from the end too: " tls \r" gives
  // "tls".
  std::string value;
  platform::GetPrivateProfileString(section.c_str(), key, "", value, profile_file_name);
  size_t first = value.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  size_t last = value.find_last_not_of(" \t\r");
  return value.substr(first, last - first + 1);
}

}  // namespace

bool parse_mail_security(std::string_view text, MailSecurity& security_r) {
  // Compares against the names from mail_security_name(), so each spelling lives in one place.
  // When nothing matches, security_r is left untouched.
  for (MailSecurity s : {MailSecurity::none, MailSecurity::starttls, MailSecurity::tls}) {
    if (equal_ascii_blind(text, mail_security_name(s))) {
      security_r = s;
      return true;
    }
  }
  return false;
}

const char* mail_security_name(MailSecurity security) {
  switch (security) {
    case MailSecurity::none:
      return "none";
    case MailSecurity::starttls:
      return "starttls";
    case MailSecurity::tls:
      return "tls";
  }
  return "none";
}

uint16_t default_pop3_port(MailSecurity security) {
  // STARTTLS begins on the plain connection and upgrades it, so it shares port 110; only TLS from
  // the first byte has a port of its own.
  return security == MailSecurity::tls ? 995 : 110;
}

uint16_t default_smtp_port(MailSecurity security) {
  switch (security) {
    case MailSecurity::none:
      return 25;
    case MailSecurity::starttls:
      return 587;
    case MailSecurity::tls:
      return 465;
  }
  return 25;
}

MailSecurity implied_security(std::string_view host, uint16_t tls_port) {
  std::string name;
  int port = 0;
  // Only the port decides, the name is not looked at: with tls_port 995, "mail:995" gives tls and
  // "mail:110" gives none. A host that does not split counts as none.
  if (platform::split_host_port(host, 0, name, port) && port == tls_port) return MailSecurity::tls;
  return MailSecurity::none;
}

int read_mail_security(std::string_view user_name, MailSecuritySettings& settings_r,
                       std::string& problem_r) {
  // Cleared first, so a reused record keeps nothing from another user. After a return of 0 it
  // holds only the keys read before the bad one, with defaults for the rest.
  settings_r = MailSecuritySettings{};
  problem_r.clear();
  if (user_name.empty()) return 1;
  const std::string section(user_name);
  settings_r.smtp_host = profile_value(section, "SmtpHost");
  settings_r.smtp_user = profile_value(section, "SmtpUser");
  settings_r.ca_file = profile_value(section, "CAFile");
  for (auto [key, target] : {std::pair{"PopSecurity", &settings_r.pop_security},
                             std::pair{"SmtpSecurity", &settings_r.smtp_security}}) {
    std::string value = profile_value(section, key);
    // An absent key leaves the optional unset, which stays distinct from an explicit "none".
    if (value.empty()) continue;
    MailSecurity security;
    if (!parse_mail_security(value, security)) {
      problem_r = std::string(key) + " of " + section + " in " + profile_file_name + " is \"" +
                  value + "\": it must be none, starttls or tls";
      return 0;
    }
    *target = security;
  }
  std::string protocol = profile_value(section, "PopProtocol");
  // Empty and "pop3" both leave imap at its default of false; only some other word is an error.
  // PopAuth and PopKeep below follow the same pattern.
  if (equal_ascii_blind(protocol, "imap")) {
    settings_r.imap = true;
  } else if (!protocol.empty() && !equal_ascii_blind(protocol, "pop3")) {
    problem_r = "PopProtocol of " + section + " in " + profile_file_name + " is \"" + protocol +
                "\": it must be pop3 or imap";
    return 0;
  }
  settings_r.pop_folder = profile_value(section, "PopFolder");
  settings_r.oauth_command = profile_value(section, "OAuthTokenCommand");
  std::string pop_auth = profile_value(section, "PopAuth");
  if (equal_ascii_blind(pop_auth, "plaintext")) {
    settings_r.pop_plaintext_login = true;
  } else if (!pop_auth.empty() && !equal_ascii_blind(pop_auth, "tls")) {
    problem_r = "PopAuth of " + section + " in " + profile_file_name + " is \"" + pop_auth +
                "\": it must be tls or plaintext";
    return 0;
  }
  std::string keep = profile_value(section, "PopKeep");
  if (equal_ascii_blind(keep, "yes")) {
    settings_r.pop_keep = true;
  } else if (!keep.empty() && !equal_ascii_blind(keep, "no")) {
    problem_r = "PopKeep of " + section + " in " + profile_file_name + " is \"" + keep +
                "\": it must be yes or no";
    return 0;
  }
  std::string days = profile_value(section, "PopKeepDays");
  if (!days.empty()) {
    char* end = nullptr;
    long n = std::strtol(days.c_str(), &end, 10);
    // The whole value must be digits up to its end, so "30x" is refused instead of read as 30. A
    // number too large for long comes back as LONG_MAX and fails the upper bound, which also keeps
    // the cast to int lossless.
    if (*end != '\0' || n < 0 || n > 100000) {
      problem_r = "PopKeepDays of " + section + " in " + profile_file_name + " is \"" + days +
                  "\": it must be a number of days";
      return 0;
    }
    settings_r.pop_keep_days = static_cast<int>(n);
  }
  std::string auth = profile_value(section, "SmtpAuth");
  if (auth.empty() || equal_ascii_blind(auth, "tls")) {
    settings_r.smtp_auth = SmtpAuthUse::tls_only;
  } else if (equal_ascii_blind(auth, "plaintext")) {
    settings_r.smtp_auth = SmtpAuthUse::plaintext;
  } else if (equal_ascii_blind(auth, "never")) {
    settings_r.smtp_auth = SmtpAuthUse::never;
  } else {
    problem_r = "SmtpAuth of " + section + " in " + profile_file_name + " is \"" + auth +
                "\": it must be tls, plaintext or never";
    return 0;
  }
  return 1;
}

std::vector<std::string> pop3_security_options(const MailSecuritySettings& settings) {
  std::vector<std::string> options;
  // An unset choice adds no option, while an explicit none adds "--security=none".
  if (settings.pop_security)
    options.push_back(std::string("--security=") + mail_security_name(*settings.pop_security));
  if (!settings.ca_file.empty()) options.push_back("--ca-file=" + settings.ca_file);
  if (settings.imap) options.push_back("--protocol=imap");
  if (!settings.pop_folder.empty()) options.push_back("--folder=" + settings.pop_folder);
  if (settings.pop_plaintext_login) options.push_back("--plaintext-login");
  if (settings.pop_keep) options.push_back("--keep");
  // PopKeepDays is checked on reading even without PopKeep, but passed on only with it. Keeping
  // for 14 days gives "--keep" and "--keep-days=14"; 0 days gives "--keep" alone.
  if (settings.pop_keep && settings.pop_keep_days > 0)
    options.push_back("--keep-days=" + std::to_string(settings.pop_keep_days));
  if (!settings.oauth_command.empty())
    options.push_back("--oauth-command=" + settings.oauth_command);
  return options;
}

}  // namespace orv
