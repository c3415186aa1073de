/*
 * Breaks the hand-off line into words and removes the quoting in a separate step. Splitting keeps
 * quotes and backslashes in the word, so spool_unquote() can still tell an escaped character from
 * a plain one. No word is empty, since each starts at a character that is not a separator.
 */
#include "common/spool_words.h"

#include "platform/fs/dos_file.h"

namespace orv {

namespace {

bool is_line_end(char c) { return c == '\r' || c == '\n'; }
bool is_separator(char c) { return c == ' ' || c == '\t' || is_line_end(c); }

}  // namespace

std::vector<std::string> spool_split_words(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_separator(line[i])) ++i;
    if (i == line.size()) break;
    std::string word;
    bool quoted = false;
    // The line "a b"@x c gives two words, "a b"@x with its quotes and c.
    while (i < line.size() && (quoted || !is_separator(line[i]))) {
      char c = line[i++];
      if (is_line_end(c)) continue;  // inside quotes: dropped, it would start a control line
      word += c;
      if (c == '"') {
        quoted = !quoted;
      } else if (c == '\\' && i < line.size() && !is_line_end(line[i]) &&
                 (quoted || !is_separator(line[i]))) {
        // Taken together with its backslash, so an escaped quote does not reach the test that
        // toggles quoted.
        word += line[i++];
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

std::string spool_unquote(std::string_view word) {
  std::string out;
  out.reserve(word.size());
  for (size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    if (c == '"') continue;  // opens or closes a quoted stretch; either way it goes
    if (c == '\\') {
      // The word "a\"b"@x becomes a"b@x.
      if (i + 1 < word.size()) out += word[++i];
      continue;
    }
    out += c;
  }
  return out;
}

bool spool_read_recipients_file(const std::string& path, std::vector<std::string>& out_r) {
  constexpr size_t recipient_line_max = 254;
  auto file = platform::DosFile::open(path, "r");
  if (!file) return false;
  std::string line;
  while (line.clear(), file->gets(line, recipient_line_max)) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // Appends to out_r; what the caller had in it stays.
    out_r.push_back(line);
  }
  return true;
}

}  // namespace orv
