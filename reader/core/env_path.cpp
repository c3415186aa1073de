/*
 * Expands a path one word at a time and joins the results into a path with backslashes.
 * expand_env_words cuts at either separator, expand_word gives each word's value, and the first
 * '$' word with an empty value stops the work. For example, "$D/mail" with ORV unset becomes "c:",
 * then "c:/mail", then "c:\mail".
 */
#include "reader/core/env_path.h"

#include "reader/core/environment.h"
#include "reader/core/reader_state.h"

namespace orv {

namespace {

std::string expand_word(const ReaderPaths& paths, const Environment& environment,
                        std::string_view word) {
  if (word.empty() || word[0] != '$') return word == "~" ? paths.home_dir : std::string(word);
  // Longer names go to the environment; of the one-letter names only D, E and U are answered, and
  // others come back empty, which the caller reports as a failure.
  if (word.size() > 2) return environment.value(word.substr(1));
  const std::string orv = environment.value("ORV");
  if (word == "$D") {
    if (orv.size() >= 2 && orv[1] == ':') return std::string(1, orv[0]) + ":";
    return "c:";
  }
  if (word == "$E") return environment.has("ORV") ? orv : paths.orv_dir;
  if (word == "$U") return paths.user_name;
  return {};
}

}  // namespace

bool expand_env_words(const ReaderPaths& paths, const Environment& environment, std::string& out,
                      std::string_view in, std::string& failed_word_r) {
  out.clear();
  if (!in.empty() && is_path_separator(in[0])) out = in.size() > 1 && in[1] == '/' ? "//" : "/";
  size_t i = 0;
  while (i < in.size()) {
    while (i < in.size() && is_path_separator(in[i])) ++i;
    size_t start = i;
    while (i < in.size() && !is_path_separator(in[i])) ++i;
    // Only trailing separators were left, and they are dropped: "a/b/" ends as "a\b".
    if (i == start) break;
    std::string_view word = in.substr(start, i - start);
    std::string value = expand_word(paths, environment, word);
    if (word[0] == '$' && value.empty()) {
      failed_word_r = std::string(word);
      return false;
    }
    size_t lead = value.find_first_not_of(' ');
    value = lead == std::string::npos ? std::string() : value.substr(lead);
    if (!out.empty() && !is_path_separator(out.back())) out += '/';
    out += value;
  }
  size_t lead = out.find_first_not_of(' ');
  out = lead == std::string::npos ? std::string() : out.substr(lead);
  for (char& c : out) {
    // Slashes after the first blank are left as they are.
    if (c == ' ' || c == '\t') break;
    if (c == '/') c = '\\';
  }
  return true;
}

}  // namespace orv
