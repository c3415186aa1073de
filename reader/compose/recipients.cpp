/*
 * Text functions on address lists and bang paths; none keeps state, so they can be called in any
 * order. Three of them rewrite a whole list: strip_own_host drops the local host prefix,
 * quote_words quotes each word and recipients_file_text puts one recipient on a line. The other
 * two look at the first word only, one counting its hops and the other building the way back over
 * them.
 */
#include "reader/compose/recipients.h"

#include <algorithm>
#include <vector>

namespace orv {

namespace {

constexpr size_t hop_limit = 47;
constexpr size_t hops_kept = 35;

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view first_word(std::string_view text) {
  size_t end = text.find_first_of(" \t");
  return text.substr(0, end);
}

}  // namespace

std::string strip_own_host(std::string_view list, std::string_view host,
                           std::string_view full_host) {
  if (host.empty()) return std::string(list);
  std::string out;
  size_t i = 0;
  while (i < list.size()) {
    bool word_start = i == 0 || is_white(list[i - 1]);
    if (word_start) {
      std::string_view rest = list.substr(i);
      bool stripped = false;
      for (std::string_view prefix : {host, full_host}) {
        if (!prefix.empty() && rest.size() > prefix.size() && rest.starts_with(prefix) &&
            rest[prefix.size()] == '!') {
          // The step lands just after the '!', which is no word start, so at most one prefix goes
          // from each word: with host "a", "a!a!joe" becomes "a!joe".
          i += prefix.size() + 1;
          stripped = true;
          break;
        }
      }
      if (stripped) continue;
    }
    out += list[i++];
  }
  return out;
}

std::string quote_words(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    if (i >= text.size()) break;
    if (!out.empty()) out += ' ';
    out += '"';
    while (i < text.size() && text[i] != ' ') {
      if (text[i] == '"') {
        out += "\\\"";
        ++i;
        while (i < text.size() && text[i] != '"') out += text[i++];
        if (i < text.size()) {
          out += "\\\"";
          ++i;
        }
      } else {
        out += text[i++];
      }
    }
    out += '"';
  }
  return out;
}

std::string recipients_file_text(std::string_view list) {
  std::string out, line;
  auto end_line = [&] {
    if (!line.empty()) out += line + "\n";
    line.clear();
  };
  for (size_t i = 0; i < list.size(); ++i) {
    char c = list[i];
    if (c == ' ' || c == '\n' || c == ',' || c == '\t' || c == '\r') {
      end_line();
    } else if (c == '"') {
      line += c;
      // A backslash is copied together with the character after it, so an escaped quote does not
      // end the quoted part; blanks and commas in here do not split the recipient.
      for (++i; i < list.size() && list[i] != '"'; ++i) {
        if (list[i] == '\\' && i + 1 < list.size()) line += list[i++];
        line += list[i];
      }
      if (i < list.size()) line += '"';
    } else {
      line += c;
    }
  }
  end_line();
  return out;
}

int count_bang_hops(std::string_view text) {
  std::string_view word = first_word(text);
  if (word.find_first_of("@%:") != std::string_view::npos) return 0;
  int hops = 0;
  for (char c : word) hops += c == '!';
  return hops;
}

std::string bounce_address(std::string_view text, std::string_view host, std::string_view user) {
  std::vector<std::string> hops;
  std::string_view word = first_word(text);
  size_t pos = 0;
  while (hops.size() < hops_kept) {
    size_t bang = word.find('!', pos);
    hops.emplace_back(word.substr(
        pos, std::min(hop_limit, (bang == std::string_view::npos ? word.size() : bang) - pos)));
    if (bang == std::string_view::npos) break;
    pos = bang + 1;
  }
  // hops: h0 ... hn, hn being the user at the far end.
  std::string out;
  if (hops.size() < 2) return out;
  size_t n = hops.size() - 1;
  // For "a!b!joe" the hops are a, b and joe: the first loop gives "a!b", the second goes back from
  // the hop before b to give "a!b!a", and host and user follow. A word without '!' has already
  // returned an empty string.
  out = hops[0];
  for (size_t k = 1; k < n; ++k) out += "!" + hops[k];
  for (size_t k = n - 1; k-- > 0;) out += "!" + hops[k];
  out += "!" + std::string(host) + "!" + std::string(user);
  return out;
}

}  // namespace orv
