/*
 * Decides which header lines are hidden by testing each against a list of prefixes. The list is
 * filled either with the built-in entries or word by word from option text, and both fillers
 * change the caller's vector in place.
 */
#include "reader/core/weed.h"

#include <string>

#include "reader/config/options.h"
#include "reader/core/exitprog.h"
#include "reader/core/reader_state.h"
#include "reader/screen/terminal_print.h"

namespace orv {

namespace {

constexpr std::string_view default_weeds[] = {
    ">From",       "In-Reply-To:",  "References:", "Newsgroups:", "Received:", "Apparently-To:",
    "Message-Id:", "Content-Type:", "From",        "X-Mailer:",   "Status:",   weed_defaults_marker,
};

bool is_word_break(char c) { return c == '\t' || c == ' ' || c == ',' || c == '"' || c == '\''; }

}  // namespace

bool weeded(const std::vector<std::string>& weeds, std::string_view line) {
  for (const std::string& entry : weeds)
    if (line.starts_with(entry)) return true;
  return false;
}

void add_weed_words(Reader& reader, std::vector<std::string>& weeds, std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_word_break(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !is_word_break(text[i])) ++i;
    // Reached after trailing breaks. An empty entry would be a prefix of every line, so weeded
    // would hide them all.
    if (i == start) continue;
    std::string word(text.substr(start, i - start));
    // Ends this text only: words already added stay, and a later call can add more.
    if (word == "*end-of-user-headers*") return;
    if (weeds.size() >= weed_list_limit) {
      terminal_fprintf(stderr, "Too many weed headers!  Leaving...\n");
      end_program(reader, 1);
    }
    for (char& c : word)
      if (c == '_') c = ' ';
    weeds.push_back(std::move(word));
  }
}

// Replaces the whole list, so entries gathered earlier must be moved out first and appended
// afterwards.
void load_default_weeds(std::vector<std::string>& weeds) {
  weeds.assign(std::begin(default_weeds), std::end(default_weeds));
}

}  // namespace orv
