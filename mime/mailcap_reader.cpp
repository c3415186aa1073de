/*
 * Reads mailcap text into entries. read_mailcap_entry() joins continued lines into one text,
 * parse_mailcap_entry() takes the type and command from it, and split_mailcap_field() cuts off one
 * field at a time while resolving backslashes. An empty result means that this line gave no entry,
 * so callers go on until the stream ends.
 */
#include "mime/mailcap_reader.h"

#include <cstdio>

#include "mime/fatal_error.h"
#include "mime/mime_text.h"
#include "mime/text_line.h"
#include "platform/fs/dos_file.h"

namespace mime {

std::optional<std::string_view> split_mailcap_field(std::string_view text, std::string& field_r) {
  field_r.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // "a\;b;c" gives the field "a;b" and the rest "c". "\%" is kept as "%%", and a backslash at
    // the very end of the text stays as it is.
    if (c == '\\' && i + 1 < text.size()) {
      char next = text[++i];
      if (next == '%') field_r += '%';
      field_r += next;
    } else if (c == ';') {
      return text.substr(i + 1);
    } else {
      field_r += c;
    }
  }
  return std::nullopt;
}

std::optional<MailcapEntry> parse_mailcap_entry(std::string_view text) {
  size_t b = 0;
  while (b < text.size() && is_white(static_cast<unsigned char>(text[b]))) ++b;
  text.remove_prefix(b);
  if (text.empty()) return std::nullopt;

  size_t semi = text.find(';');
  // The type ends at the first ";", with no regard to backslashes, and trailing blanks stay in it.
  if (semi == std::string_view::npos) {
    std::fprintf(stderr, "tarvo: Ignoring invalid mailcap entry: %.*s\n",
                 static_cast<int>(text.size()), text.data());
    return std::nullopt;
  }
  MailcapEntry entry;
  entry.type = std::string(text.substr(0, semi));

  std::string field;
  std::optional<std::string_view> rest = split_mailcap_field(text.substr(semi + 1), field);
  entry.command = field;
  if (!rest) return entry;

  std::string_view more = *rest;
  size_t w = 0;
  while (w < more.size() && is_white(static_cast<unsigned char>(more[w]))) ++w;
  more.remove_prefix(w);
  // A ";" at the end of the line leaves nothing here and so adds no empty field.
  while (!more.empty()) {
    rest = split_mailcap_field(more, field);
    size_t eq = field.find('=');
    MailcapField f;
    // Without "=", eq is npos and the whole field becomes the name.
    f.name = trim_lower(std::string_view(field).substr(0, eq));
    if (eq != std::string::npos) f.value = field.substr(eq + 1);
    if (f.name == "needsterminal") {
      entry.needs_terminal = true;
    } else if (f.name == "copiousoutput") {
      entry.copious_output = true;
    } else if (f.name == "test" && f.value) {
      entry.test = f.value;
    } else {
      // Inserting at the front turns "x=1;x=2" into 2, 1, so entry_field(), which takes the first
      // match, returns the later value.
      entry.fields.insert(entry.fields.begin(), std::move(f));
    }
    if (!rest) break;
    more = *rest;
  }
  return entry;
}

std::optional<MailcapEntry> read_mailcap_entry(platform::DosFile& in) {
  std::string text;
  std::string line;
  while (read_text_line(line, kMailcapLineMax + 1, in)) {
    if (!line.empty() && line.back() == '\n') line.pop_back();
    // CRs before the line end belong to it (a CR LF file read as it is); a CR kept in a
    // value is written before a continuing "\".
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '#') {
      MailcapEntry comment;
      comment.type = "#";
      comment.comment = true;
      comment.command = std::move(line);
      return comment;
    }
    // Checked before the text grows, with a continuing "\" still counted in the line's size.
    if (text.size() + line.size() > kMailcapEntryMax) fatal_error("Mailcap entry to long!");
    bool continued = !line.empty() && line.back() == '\\';
    if (continued) line.pop_back();
    text += line;
    if (!continued) break;
  }
  return parse_mailcap_entry(text);
}

}  // namespace mime
