/*
 * Scans header text from left to right, copying plain characters and gathering the bytes of
 * neighbouring encoded words into a run. A run is converted to UTF-8 when a word of another
 * character set, a plain character or the end of the text closes it. Words that read_word refuses
 * are copied like plain text.
 */
#include "common/encoded_words.h"

#include "common/charset.h"
#include "common/transfer_text.h"
#include "platform/text/ascii_case.h"

namespace orv {

namespace {

struct EncodedWord {
  std::size_t end = 0;  // just after "?="
  std::string charset;  // without an RFC 2231 language suffix
  std::string bytes;    // the decoded text
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A word that starts at `at` ("=?"), or false.
bool read_word(std::string_view text, std::size_t at, EncodedWord& word_r) {
  // For "=?UTF-8?Q?a?=" at 0, charset_end is 7, the encoding letter is at 8, text_start is 10,
  // close is 11 and end becomes 13.
  std::size_t charset_end = text.find('?', at + 2);
  if (charset_end == std::string_view::npos || charset_end == at + 2) return false;
  if (charset_end + 3 > text.size() || text[charset_end + 2] != '?') return false;
  char encoding = text[charset_end + 1];
  std::size_t text_start = charset_end + 3;
  // The search starts behind the encoding's '?': in "=?UTF-8?Q?=41?=" an earlier start would take
  // the "?=" before "41" for the end.
  std::size_t close = text.find("?=", text_start);
  if (close == std::string_view::npos) return false;
  std::string_view charset = text.substr(at + 2, charset_end - at - 2);
  std::string_view encoded = text.substr(text_start, close - text_start);
  for (char c : charset) {
    if (is_blank(c)) return false;
  }
  for (char c : encoded) {
    if (is_blank(c)) return false;
  }
  charset = charset.substr(0, charset.find('*'));
  // The caller uses one EncodedWord again and again, so bytes of the word before must go.
  word_r.bytes.clear();
  if (!decode_word_text(encoding, encoded, word_r.bytes)) return false;
  word_r.charset.assign(charset);
  word_r.end = close + 2;
  return true;
}

}  // namespace

std::string decode_encoded_words(std::string_view text) {
  if (!has_encoded_words(text)) return std::string(text);
  std::string out;
  std::string run_charset;  // the words being joined
  std::string run_bytes;
  bool in_run = false;
  // Called before each plain character too; outside a run it adds nothing.
  auto end_run = [&] {
    if (in_run) out += charset_to_utf8(run_charset, run_bytes);
    in_run = false;
    run_bytes.clear();
  };
  std::size_t i = 0;
  EncodedWord word;
  while (i < text.size()) {
    if (text[i] == '=' && i + 1 < text.size() && text[i + 1] == '?' && read_word(text, i, word)) {
      if (!in_run || !platform::text::equal_ascii_blind(run_charset, word.charset)) {
        end_run();
        run_charset = word.charset;
        in_run = true;
      }
      run_bytes += word.bytes;
      i = word.end;
      // Blanks up to the next encoded word belong to neither.
      std::size_t j = i;
      while (j < text.size() && is_blank(text[j])) ++j;
      // This word is only a probe, and the loop reads it again. Blanks are skipped only when it is
      // well formed; otherwise i stays before them and they are copied as text.
      EncodedWord next;
      if (j > i && j + 1 < text.size() && text[j] == '=' && text[j + 1] == '?' &&
          read_word(text, j, next))
        i = j;
      continue;
    }
    end_run();
    out += text[i++];
  }
  end_run();
  return out;
}

}  // namespace orv
