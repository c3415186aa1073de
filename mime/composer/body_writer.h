#pragma once
// Writing the gathered files as one MIME body (RFC 2045, 2046), into a file created as text.
//
// One item gives a single part; two or more a multipart body of the chosen subtype, each part
// with its own header lines. A part whose entry's type starts with "text" is copied as text:
// "7bit" when it is 7-bit clean, "8bit" when it holds 8-bit bytes, and in base64 when a line
// is longer than 998 bytes or it holds a bare CR or a NUL; a message part goes 7bit or 8bit;
// every other part goes in base64 (72-character lines). An 8-bit text is labelled with the
// charset it is in. A part made from a file under a wildcard entry ("application/*") gets the
// file's real type (`mime_types`, then libmagic); every part but the reader's own message text
// gets a Content-Disposition with the file's name (RFC 2183, RFC 2231).
//
// Every input is opened and looked up before the output is touched, so a refusal leaves the
// output file as it was (except cannot_write_output, where it holds what could be written).

#include <ctime>
#include <string>
#include <vector>

#include "mime/composer/boundary.h"
#include "mime/composer/compose_item.h"

namespace mime {
class MailcapDatabase;
}

namespace mime::composer {

enum class Subtype { mixed, parallel, alternative };
const char* subtype_name(Subtype subtype);

struct BodyResult {
  enum Status {
    written,
    no_items,
    no_entry,             // `name` is the item's type
    cannot_open_input,    // `name` is the item's file
    cannot_open_output,   // `name` is the output file
    cannot_write_output,  // `name` is the output file
  };
  Status status = written;
  std::string name;
};

BodyResult write_mime_body(const std::vector<ComposeItem>& items, Subtype subtype,
                           MailcapDatabase& mailcap, const std::string& output, std::time_t now,
                           const RandomText& random = random_letters_and_digits,
                           const std::string& mime_types = "/etc/mime.types");

}  // namespace mime::composer
