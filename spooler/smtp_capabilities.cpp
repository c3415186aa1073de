/*
 * Turns the relay's EHLO reply into flags: each line after the first is cut into blank-separated
 * words, and the keyword in front decides whether the rest are read as mechanisms. Unknown words
 * are ignored.
 */
#include "spooler/smtp_capabilities.h"

#include "platform/text/ascii_case.h"

namespace orv {

namespace {

using platform::text::equal_ascii_blind;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The views point into `text`, so the caller's line must outlive them.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  size_t at = 0;
  for (;;) {
    while (at < text.size() && is_blank(text[at])) ++at;
    if (at == text.size()) return words;
    size_t end = at;
    while (end < text.size() && !is_blank(text[end])) ++end;
    words.push_back(text.substr(at, end - at));
    at = end;
  }
}

}  // namespace

SmtpCapabilities smtp_parse_capabilities(const std::vector<std::string>& lines) {
  SmtpCapabilities caps;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (line.size() < 4) continue;
    // The code and its separator take four characters: "250-AUTH PLAIN" leaves "AUTH PLAIN".
    std::vector<std::string_view> words = words_of(line.substr(4));
    if (words.empty()) continue;
    // "AUTH=LOGIN PLAIN" becomes AUTH, LOGIN, PLAIN; a bare "AUTH=" is not split and matches
    // nothing.
    if (words[0].size() > 5 && equal_ascii_blind(words[0].substr(0, 5), "AUTH=")) {
      words.insert(words.begin() + 1, words[0].substr(5));  // the old form "AUTH=LOGIN"
      words[0] = words[0].substr(0, 4);
    }
    if (equal_ascii_blind(words[0], "STARTTLS") && words.size() == 1) caps.starttls = true;
    if (!equal_ascii_blind(words[0], "AUTH")) continue;
    for (size_t w = 1; w < words.size(); ++w) {
      if (equal_ascii_blind(words[w], "PLAIN")) caps.auth_plain = true;
      if (equal_ascii_blind(words[w], "LOGIN")) caps.auth_login = true;
      if (equal_ascii_blind(words[w], "XOAUTH2")) caps.auth_xoauth2 = true;
      if (equal_ascii_blind(words[w], "OAUTHBEARER")) caps.auth_oauthbearer = true;
    }
  }
  return caps;
}

}  // namespace orv
