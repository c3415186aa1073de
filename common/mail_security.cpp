/*
 * Reads the mail provider choices from the user's profile section into MailSecuritySettings and
 * derives the ports and pop3 options that go with a choice. Each value is trimmed first; reading
 * stops at the first security or AUTH word that is not understood, with a message in problem_r.
 * Security keys left out stay unset instead of becoming none, so a caller can still go by what the
 * port implies.
 */
#include "common/mail_security.h"

#include "common/profile.h"
#include "platform/net/host_port.h"
#include "platform/profile/profile_file.h"
#include "platform/text/ascii_case.h"

namespace orv {

namespace {

using platform::text::equal_ascii_blind;

// The key's value without surrounding blanks; empty when absent.
std::string profile_value(const std::string& section, const char* key) {
  std::string value;
  platform::GetPrivateProfileString(section.c_str(), key, "", value, profile_file_name);
  size_t first = value.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  // The carriage return is trimmed only at the end: "  tls \r" has first 2 and last 4, so three
  // characters are kept.
  size_t last = value.find_last_not_of(" \t\r");
  return value.substr(first, last - first + 1);
}

}  // namespace

bool parse_mail_security(std::string_view text, MailSecurity& security_r) {
  // Compares with the words mail_security_name() gives, so reading and naming a value cannot drift
  // apart. Without a match security_r keeps its old value.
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
  // STARTTLS begins on the plain port and upgrades there, so only direct TLS moves to 995.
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
  // Port 0 stands for a host that names none: with tls_port 995, "host:995" gives tls and "host"
  // gives none.
  if (platform::split_host_port(host, 0, name, port) && port == tls_port) return MailSecurity::tls;
  return MailSecurity::none;
}

int read_mail_security(std::string_view user_name, MailSecuritySettings& settings_r,
                       std::string& problem_r) {
  // Reset first, so nothing of an earlier user survives. After a return of 0 the fields hold
  // defaults and whatever was read before the bad key.
  settings_r = MailSecuritySettings{};
  problem_r.clear();
  if (user_name.empty()) return 1;
  const std::string section(user_name);
  settings_r.smtp_host = profile_value(section, "SmtpHost");
  settings_r.smtp_user = profile_value(section, "SmtpUser");
  settings_r.ca_file = profile_value(section, "CAFile");
  // The pairs carry pointers, so the copies made by the loop still write into settings_r.
  for (auto [key, target] : {std::pair{"PopSecurity", &settings_r.pop_security},
                             std::pair{"SmtpSecurity", &settings_r.smtp_security}}) {
    std::string value = profile_value(section, key);
    if (value.empty()) continue;
    MailSecurity security;
    if (!parse_mail_security(value, security)) {
      problem_r = std::string(key) + " of " + section + " in " + profile_file_name + " is \"" +
                  value + "\": it must be none, starttls or tls";
      return 0;
    }
    *target = security;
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
  // An unset choice adds no option, while an explicit none is passed on as "--security=none".
  if (settings.pop_security)
    options.push_back(std::string("--security=") + mail_security_name(*settings.pop_security));
  if (!settings.ca_file.empty()) options.push_back("--ca-file=" + settings.ca_file);
  return options;
}

}  // namespace orv
