#include "reader/core/env_path.h"

#include <cstdlib>

#include "reader/core/reader_state.h"

namespace orv {

namespace {

std::string expand_word(const ReaderPaths& paths, std::string_view word) {
  if (word.empty() || word[0] != '$') return word == "~" ? paths.home_dir : std::string(word);
  const char* orv = std::getenv("ORV");
  if (word.size() > 2) return env_value(std::string(word.substr(1)).c_str());
  if (word == "$D") {
    if (orv && orv[0] && orv[1] == ':') return std::string(1, orv[0]) + ":";
    return "c:";
  }
  if (word == "$E") return orv ? orv : paths.orv_dir;
  if (word == "$U") return paths.user_name;
  return {};
}

}  // namespace

std::string env_value(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

bool expand_env_words(const ReaderPaths& paths, std::string& out, std::string_view in,
                      std::string& failed_word_r) {
  out.clear();
  if (!in.empty() && is_path_separator(in[0])) out = in.size() > 1 && in[1] == '/' ? "//" : "/";
  size_t i = 0;
  while (i < in.size()) {
    while (i < in.size() && is_path_separator(in[i])) ++i;
    size_t start = i;
    while (i < in.size() && !is_path_separator(in[i])) ++i;
    if (i == start) break;
    std::string_view word = in.substr(start, i - start);
    std::string value = expand_word(paths, word);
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
    if (c == ' ' || c == '\t') break;
    if (c == '/') c = '\\';
  }
  return true;
}

}  // namespace orv
