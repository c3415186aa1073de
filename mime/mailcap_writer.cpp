#include "mime/mailcap_writer.h"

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
    // The reader keeps the space after the first ";" in the command; adding one more on
    // every save would make commands grow.
    line = e.type + ";";
    if (!e.command->empty() && !is_white(static_cast<unsigned char>((*e.command)[0])))
      line += ' ';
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
    line += "; " + f->name;
    if (f->value) line += "=" + escaped(*f->value);
  }
  return line;
}

bool write_mailcap(const MailcapDatabase& db, platform::DosFile& out) {
  bool ok = true;
  for (const MailcapEntry& e : db.entries) ok = out.puts(mailcap_line(e) + "\n") && ok;
  return ok && !out.error();
}

}  // namespace mime
