#include "spooler/pop3_arguments.h"

#include <cstdlib>
#include <cstring>

#include "spooler/message_list.h"

namespace orv {

namespace {

// A value written in double quotes loses them: callers that start the command without a
// shell pass them through.
std::string unquoted(std::string value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    return value.substr(1, value.size() - 2);
  return value;
}

}  // namespace

int pop3_parse_arguments(const std::vector<std::string>& words, Pop3Arguments& args_r,
                         std::string& problem_r) {
  args_r = Pop3Arguments{};
  problem_r.clear();
  if (words.size() < 3) return 0;
  const std::string program = words[0];
  bool keep = false;  // outweighs -d, which the spooler and the reader always pass
  size_t w = 1;
  for (; w < words.size() && words[w].size() > 1 && words[w][0] == '-'; ++w) {
    const std::string& word = words[w];
    if (word.starts_with("--security=")) {
      orv::MailSecurity security;
      if (!orv::parse_mail_security(word.substr(11), security)) {
        problem_r = message_printf("%s: --security takes none, starttls or tls\n", program.c_str());
        return 0;
      }
      args_r.security = security;
      continue;
    }
    if (word.starts_with("--ca-file=") && word.size() > 10) {
      args_r.ca_file = word.substr(10);
      continue;
    }
    if (word == "--protocol=imap" || word == "--protocol=pop3") {
      args_r.imap = word.ends_with("imap");
      continue;
    }
    if (word.starts_with("--protocol=")) {
      problem_r = message_printf("%s: --protocol takes pop3 or imap\n", program.c_str());
      return 0;
    }
    if (word.starts_with("--folder=") && word.size() > 9) {
      args_r.folder = word.substr(9);
      continue;
    }
    if (word == "--plaintext-login") {
      args_r.plaintext_login = true;
      continue;
    }
    if (word.starts_with("--oauth-command=") && word.size() > 16) {
      args_r.oauth_command = word.substr(16);
      continue;
    }
    if (word.starts_with("--keep-days=")) {
      char* end = nullptr;
      long days = std::strtol(word.c_str() + 12, &end, 10);
      if (end == word.c_str() + 12 || *end != '\0' || days < 0 || days > 100000) {
        problem_r = message_printf("%s: --keep-days takes a number of days\n", program.c_str());
        return 0;
      }
      args_r.keep_days = static_cast<int>(days);
      continue;
    }
    if (word == "--keep") {
      keep = true;
      continue;
    }
    for (size_t i = 1; i < word.size(); ++i) {
      char letter = word[i];
      if (letter == 'd') {
        if (args_r.delete_after) return 0;
        args_r.delete_after = true;
        continue;
      }
      if (letter == 'v') {
        args_r.version = true;
        return 1;
      }
      if (letter != 'f' && letter != 'u' && letter != 'p') {
        problem_r = message_printf("%s: unknown option -%c\n", program.c_str(), letter);
        return 0;
      }
      std::string value;
      if (i + 1 < word.size()) {
        value = word.substr(i + 1);
      } else if (w + 1 < words.size()) {
        value = words[++w];
      } else {
        return 0;
      }
      if (letter == 'p') {
        args_r.password = value;
      } else {
        args_r.user = unquoted(value);
      }
      break;  // the value took the rest of the word
    }
  }
  if (keep) args_r.delete_after = false;
  if (w + 2 > words.size()) return 0;
  args_r.mailbox = words[w];
  args_r.host = words[w + 1];
  if (w + 2 < words.size()) args_r.debug_value = std::atoi(words[w + 2].c_str());
  return 1;
}

void blank_password_arguments(int argc, char** argv) {
  // Walks the option words as pop3_parse_arguments does, so the password is found wherever
  // the parser takes it from: "-p X", "-pX", "-dpX", "-dp X".
  for (int w = 1; w < argc && argv[w][0] == '-' && argv[w][1] != '\0'; ++w) {
    char* word = argv[w];
    if (word[1] == '-') continue;  // a long option takes no password
    for (size_t i = 1; word[i] != '\0'; ++i) {
      char letter = word[i];
      if (letter == 'd') continue;
      if (letter != 'f' && letter != 'u' && letter != 'p') return;  // the parser stops here
      char* value = nullptr;
      if (word[i + 1] != '\0') {
        value = word + i + 1;
      } else if (w + 1 < argc) {
        value = argv[++w];
      }
      if (value != nullptr && letter == 'p') std::memset(value, 'x', std::strlen(value));
      break;  // the value took the rest of the word
    }
  }
}

}  // namespace orv
