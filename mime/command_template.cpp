/*
 * Turns a mailcap template into a command line in one pass from left to right. Both public
 * functions run the same scan and differ only in which file each "%s" gets and whether the first
 * one counts. Literal characters go to the output and to the quote state together, so that a
 * substituted value is quoted to suit the place where it stands.
 */
#include "mime/command_template.h"

#include <cstdio>

#include "mime/content_header.h"
#include "mime/mime_text.h"
#include "mime/shell_quote.h"
#include "mime/tarvo.h"
#include "platform/fs/dos_path.h"

namespace mime {

namespace {

ExpandedCommand expand(std::string_view templ, std::optional<std::string_view> first_file,
                       std::optional<std::string_view> later_file, bool count_first,
                       Tarvo& engine) {
  ExpandedCommand result;
  ShellQuoteState state;
  std::string& out = result.line;
  int files_seen = 0;
  for (size_t i = 0; i < templ.size(); ++i) {
    char c = templ[i];
    if (c != '%') {
      out += c;
      state.track(c);
      continue;
    }
    // A lone '%' at the very end of the template is dropped.
    if (++i >= templ.size()) break;
    char code = templ[i];
    switch (code) {
      case '%':
        out += '%';
        state.track('%');
        break;
      case 's': {
        std::optional<std::string_view> file = files_seen == 0 ? first_file : later_file;
        // Counted even when no file name was given and the "%s" leaves no text.
        if (files_seen > 0 || count_first) ++result.file_count;
        ++files_seen;
        if (file) out += state.quote(platform::native_path(*file));
        break;
      }
      case 't':
        if (engine.header.content_type) out += state.quote(*engine.header.content_type);
        break;
      case '{': {
        size_t close = templ.find('}', i + 1);
        // Only the "%{" is consumed here: the scan goes on after the brace and copies what follows
        // as ordinary text.
        if (close == std::string_view::npos) {
          std::string_view rest = templ.substr(i);
          std::fprintf(stderr, "Ignoring ill-formed parameter reference in mailcap file: %.*s\n",
                       static_cast<int>(rest.size()), rest.data());
          break;
        }
        std::string name = ascii_lower(templ.substr(i + 1, close - i - 1));
        // Moves to the closing brace; the loop's own increment then steps past it.
        i = close;
        // An absent parameter is an empty word, quoted as a value would be where it stands.
        std::optional<std::string> value = content_parameter(engine, name);
        out += state.quote(value ? unquote_value(*value) : std::string());
        break;
      }
      default:
        std::fprintf(stderr, "Ignoring unrecognized format code in mailcap file: %%<%c\n", code);
        break;
    }
  }
  return result;
}

}  // namespace

// The same name serves as first and later file, so each "%s" gives it and is counted.
ExpandedCommand expand_command(std::string_view templ, std::optional<std::string_view> file_name,
                               Tarvo& engine) {
  return expand(templ, file_name, file_name, true, engine);
}

ExpandedCommand expand_filter_command(std::string_view templ, std::string_view raw_file,
                                      std::string_view data_file, Tarvo& engine) {
  return expand(templ, raw_file, data_file, false, engine);
}

}  // namespace mime
