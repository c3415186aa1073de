#include "mime/mailcap_writer.h"

#include <algorithm>

#include "mime/mailcap_reader.h"
#include "mime/mime_text.h"
#include "platform/fs/dos_file.h"

namespace mime {

namespace {

std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == ';' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::string mailcap_line(const MailcapEntry& e) {
  std::string line;
  if (!e.is_comment() && e.command) {
    // The reader strips white space before the type: a type starting with "#" is kept
    // from reading back as a comment by one blank.
    if (!e.type.empty() && e.type[0] == '#') line = " ";
    // The reader keeps the space after the first ";" in the command; adding one more on
    // every save would make commands grow.
    line += e.type + ";";
    if (!e.command->empty() && !is_white(static_cast<unsigned char>((*e.command)[0]))) line += ' ';
    line += escaped(*e.command);
  } else if (e.command) {
    line = *e.command;
  } else {
    line = "#missing command for " + e.type;
  }
  if (e.test) line += "; test=" + escaped(*e.test);
  // "; " rather than " ; ": the reader keeps values untrimmed, so a space before the ";"
  // would become part of the command or value before it ("png " as a file extension).
  if (e.needs_terminal) line += "; needsterminal";
  if (e.copious_output) line += "; copiousoutput";
  for (auto f = e.fields.rbegin(); f != e.fields.rend(); ++f) {
    line += "; " + escaped(f->name);
    if (f->value) line += "=" + escaped(*f->value);
  }
  // A line ending in "; " has no field after it for the reader; one more ";" closes an
  // empty last field.
  if (!e.is_comment() && !e.fields.empty() && e.fields.front().name.empty() &&
      !e.fields.front().value)
    line += ";";
  return line;
}

std::string mailcap_text(const MailcapEntry& entry) {
  std::string line = mailcap_line(entry);
  if (entry.is_comment()) return line + "\n";
  // Each piece and its "\" and line end fit one read of the reader.
  constexpr size_t piece_max = kMailcapLineMax - 2;
  std::string text;
  size_t at = 0;
  for (;;) {
    size_t take = std::min(piece_max, line.size() - at);
    // A continuation starting with "#" would read as a comment.
    while (at + take < line.size() && take > 1 && line[at + take] == '#') --take;
    text.append(line, at, take);
    at += take;
    if (at == line.size()) break;
    text += "\\\n";
  }
  // The reader drops a CR before a line end and joins after a "\": such an end is continued
  // onto an empty line.
  if (!line.empty() && (line.back() == '\r' || line.back() == '\\')) text += "\\\n";
  return text + "\n";
}

bool write_mailcap(const MailcapDatabase& db, platform::DosFile& out) {
  bool ok = true;
  for (const MailcapEntry& e : db.entries) ok = out.puts(mailcap_text(e)) && ok;
  return ok && !out.error();
}

}  // namespace mime
