/*
 * Turns mailbox and folder names as configured or typed into paths. The two expand_env_path forms
 * replace environment variables, and default_mailbox_path passes its joined path through them.
 * expand_folder_name works apart from these: it rewrites the name in place by its first character
 * and records in reader.save_target whether the result is a plain file.
 */
#include "reader/core/paths.h"

#include <cctype>

#include "reader/config/options.h"
#include "reader/core/env_path.h"
#include "reader/core/exitprog.h"
#include "reader/core/reader.h"
#include "reader/screen/terminal_print.h"
#include "reader/screen/text_screen.h"

namespace orv {

// A failed expansion is not reported to the caller: the word is printed and control goes to
// normal_exit.
void expand_env_path(Reader& reader, std::string& out, std::string_view in) {
  std::string failed_word;
  if (!expand_env_words(reader.paths, reader.environment, out, in, failed_word)) {
    terminal_fprintf(stdout, "\n\rCan't expand environment variable '%s'.\n\r",
                     failed_word.c_str());
    normal_exit(reader);
  }
}

std::string expand_env_path(Reader& reader, std::string_view in) {
  std::string out;
  expand_env_path(reader, out, in);
  return out;
}

std::string default_mailbox_path(Reader& reader, std::string_view directory,
                                 std::string_view file) {
  std::string joined;
  if (!directory.empty()) {
    // One separator is dropped from each side of the joint, so "c:\mail\" and "\inbox" give
    // "c:\mail\inbox". With an empty file the directory stays without its trailing separator.
    if (is_path_separator(directory.back())) directory.remove_suffix(1);
    joined = std::string(directory);
    if (!file.empty()) {
      if (is_path_separator(file.front())) file.remove_prefix(1);
      joined += '\\';
      joined += file;
    }
  } else {
    joined = std::string(file);
  }
  return expand_env_path(reader, joined);
}

bool expand_folder_name(Reader& reader, std::string& name, bool interactive) {
  // Cleared first so that an earlier call's answer does not linger; only an empty name or one
  // without a shorthand sets it again.
  reader.save_target.plain_file = false;
  size_t lead = name.find_first_not_of(' ');
  name = lead == std::string::npos ? std::string() : name.substr(lead);
  if (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
  while (!name.empty() && name.back() == '\\') name.pop_back();
  if (name.empty()) {
    reader.save_target.plain_file = true;
    reader.save_target.separator = reader.options.messagesep;
    return true;
  }

  auto join = [](const std::string& dir, std::string_view rest) {
    // Only a '/' at the joint replaces the backslash: "c:\mail" with "work" gives "c:\mail\work",
    // with "/work" it gives "c:\mail/work".
    bool no_backslash = (!rest.empty() && rest[0] == '/') || (!dir.empty() && dir.back() == '/');
    return dir + (no_backslash ? "" : "\\") + std::string(rest);
  };
  char first = name[0];
  if (first == '~' && name.size() > 1 && is_path_separator(name[1])) {
    const std::string& home = reader.paths.home_dir;
    bool has_sep = !home.empty() && is_path_separator(home.back());
    name = home + (has_sep ? "" : "\\") + name.substr(2);
  } else if (first == '~') {
    std::string user = name.substr(1);
    size_t end = user.find_first_of("/\\");
    if (end != std::string::npos) user.resize(end);
    // The user part is empty only for a lone "~"; "~ann" gives "\mail\ann".
    name = user.empty() ? reader.paths.home_dir : "\\mail\\" + user;
  } else if (first == '=' || first == '+' || first == '%') {
    name = join(reader.options.maildir.expanded, std::string_view(name).substr(1));
  } else if (first == '$') {
    // The variable name ends at the first character that is not a letter or digit, so "$WORK/in"
    // looks up WORK and joins "/in" to its value.
    size_t end = 1;
    while (end < name.size() && std::isalnum(static_cast<unsigned char>(name[end]))) ++end;
    std::string var = name.substr(1, end - 1);
    std::string value = var.empty() ? std::string() : reader.environment.value(var);
    if (value.empty()) {
      if (interactive) {
        reader.screen.show_error("Don't know what the value of $%s is!", var.c_str());
      } else {
        terminal_fprintf(stdout, "\n\rDon't know what the value of $%s is!\n\r", var.c_str());
      }
      // The name is left trimmed but unexpanded; an unset variable and a bare "$" both end here.
      return false;
    }
    name = join(value, std::string_view(name).substr(end));
  } else if (name == "!") {
    name = reader.paths.incoming_mailbox;
  } else if (name == ">") {
    name = reader.options.receivedmail.expanded;
  } else if (name == "<") {
    name = reader.options.sentmail.expanded;
  } else {
    reader.save_target.plain_file = true;
    reader.save_target.separator = reader.options.messagesep;
  }
  return true;
}

}  // namespace orv
