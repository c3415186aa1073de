/*
 * Turns an outgoing message into its PGP/MIME form, working on text alone. split_for_openpgp parts
 * the header fields that stay outside from the content, and safe_entity re-encodes bodies a relay
 * could alter, going down into multiparts through safe_multipart, which calls it back for each
 * part. The caller has signed_text or with_crlf of that content signed or encrypted, picks a
 * boundary, and hands the same split to signed_message or encrypted_message. The entity must not
 * change between signing and building, since the signature covers its bytes. list_addresses stands
 * apart and shares no state with the rest.
 */
#include "reader/compose/openpgp_mime.h"

#include <cctype>
#include <cstdio>
#include <random>

#include "common/body_text.h"
#include "platform/text/base64.h"

namespace orv {

namespace {

// Both the length above which a body line counts as unsafe and the width of the encoded lines
// written here.
constexpr size_t encoded_line_length = 76;

struct Lines {
  std::vector<std::string_view> lines;
  bool last_ended = true;  // the text's last line has its line feed
};

// Cuts text at its line feeds. The views point into `text`, which must outlive them. "a\nb" gives
// two lines with last_ended false, "a\n" gives one with last_ended true, and an empty text gives
// none.
Lines lines_of(std::string_view text) {
  Lines out;
  while (!text.empty()) {
    size_t end = text.find('\n');
    out.lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) {
      out.last_ended = false;
      break;
    }
    text.remove_prefix(end + 1);
  }
  return out;
}

// Only the line is lowered, so `lower_name` must already be in lower case. The cast keeps bytes
// from 0x80 up within the range tolower accepts.
bool starts_blind(std::string_view line, std::string_view lower_name) {
  if (line.size() < lower_name.size()) return false;
  for (size_t i = 0; i < lower_name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) != lower_name[i]) return false;
  return true;
}

// MIME-Version counts as content so that it leaves the outer header; outer_with_mime then writes a
// single new one.
bool is_content_field(std::string_view line) {
  return starts_blind(line, "content-") || starts_blind(line, "mime-version:");
}

bool is_continuation(std::string_view line) {
  return line.starts_with(' ') || line.starts_with('\t');
}

struct Entity {
  std::string header;  // fields, each ended by LF
  std::string body;
};

// The first empty line ends the header and belongs to neither half. A text that starts with an
// empty line has no header; one without an empty line is all header, and its last field gets a
// line feed if it lacks one, so callers can append to the header directly.
Entity split_entity(std::string_view text) {
  Entity e;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    std::string_view line = text.substr(at, end == std::string_view::npos ? end : end - at);
    if (line.empty()) {
      e.header = std::string(text.substr(0, at));
      e.body = std::string(text.substr(end + 1));
      return e;
    }
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  e.header = std::string(text);
  if (!e.header.empty() && e.header.back() != '\n') e.header += '\n';
  return e;
}

// The value of the first field of that name, with continuation lines joined on, their leading
// blank kept: "multipart/mixed;" followed by " boundary=x" gives "multipart/mixed; boundary=x".
// `lower_name` includes the colon. A missing field and an empty one both give an empty string.
std::string field_value(std::string_view header, std::string_view lower_name) {
  std::string value;
  bool taking = false;
  for (std::string_view line : lines_of(header).lines) {
    if (taking && is_continuation(line)) {
      value += line;
      continue;
    }
    if (taking) break;
    if (starts_blind(line, lower_name)) {
      value = std::string(line.substr(lower_name.size()));
      taking = true;
    }
  }
  size_t start = value.find_first_not_of(" \t");
  return start == std::string::npos ? std::string() : value.substr(start);
}

// The header without the fields of `lower_name` (with their continuation lines).
std::string without_field(std::string_view header, std::string_view lower_name) {
  std::string out;
  bool dropping = false;
  for (std::string_view line : lines_of(header).lines) {
    // A continuation line keeps the decision made for the field it belongs to.
    if (!is_continuation(line)) dropping = starts_blind(line, lower_name);
    if (dropping) continue;
    out += line;
    out += '\n';
  }
  return out;
}

// True when the body has something that transport or a mailbox may rewrite. One such line is
// enough to have the whole body encoded.
bool unsafe_for_signing(std::string_view body) {
  for (std::string_view line : lines_of(body).lines) {
    if (line.size() > encoded_line_length || line.starts_with("From ")) return true;
    if (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
      return true;
    for (char c : line)
      if (static_cast<unsigned char>(c) >= 0x80 || c == '\0' || c == '\r') return true;
  }
  return false;
}

// Encodes line by line and keeps the line feeds as real line ends, so decoding gives back the same
// lines. A carriage return is not literal and comes out as "=0D".
std::string quoted_printable(std::string_view body) {
  std::string out;
  Lines split = lines_of(body);
  for (size_t n = 0; n < split.lines.size(); ++n) {
    std::string_view line = split.lines[n];
    size_t column = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(line[i]);
      bool last = i + 1 == line.size();
      // A blank or tab is literal except at the end of a line, where it could be stripped on the
      // way; there it becomes "=20" or "=09". The '=' itself is written as "=3D".
      bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last);
      size_t length = literal ? 1 : 3;
      // One column is kept free for the "=" of a soft break. At column 74 a literal still fits
      // (75), but an escape would reach 77, so the line is broken first and no escape is ever
      // split.
      if (column + length > encoded_line_length - 1) {
        out += "=\n";
        column = 0;
      }
      // "From " at the start of a line, first or after a soft break, would be quoted by a
      // mailbox; "=46" keeps it intact.
      if (literal && column == 0 && line.substr(i).starts_with("From ")) literal = false;
      // An 'F' made non-literal above was counted as one column, but it stands at column 0, so its
      // three characters fit anyway.
      if (literal) {
        out += char(c);
        column += 1;
      } else {
        char hex[4];
        std::snprintf(hex, sizeof hex, "=%02X", c);
        out += hex;
        column += 3;
      }
    }
    // A body without a final line feed must not gain one, as that would change its decoded
    // content.
    if (n + 1 < split.lines.size() || split.last_ended) out += '\n';
  }
  return out;
}

// Lines of 76 characters (57 bytes each), every one ended by a line feed.
std::string base64(std::string_view bytes) {
  // 76 / 4 * 3 = 57, a multiple of 3, so only the last chunk can end in padding and the separately
  // encoded lines join into one valid base64 text.
  constexpr size_t bytes_a_line = encoded_line_length / 4 * 3;
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += bytes_a_line) {
    out += platform::text::encode_base64(bytes.substr(i, bytes_a_line));
    out += '\n';
  }
  return out;
}

// Returns 0 for an ordinary line, 1 for a delimiter that opens a part and 2 for the closing one.
// Blanks may follow, nothing else: with boundary "b", "--b" gives 1, "--b--" gives 2 and "--bc"
// gives 0.
int delimiter_kind(std::string_view line, std::string_view boundary) {
  if (!line.starts_with("--") || line.substr(2, boundary.size()) != boundary) return 0;
  std::string_view rest = line.substr(2 + boundary.size());
  int kind = rest.starts_with("--") ? 2 : 1;
  if (kind == 2) rest.remove_prefix(2);
  for (char c : rest)
    if (c != ' ' && c != '\t') return 0;
  return kind;
}

// Declared ahead because safe_entity and safe_multipart call each other.
std::string safe_entity(std::string_view text, int depth);

// A multipart body with each part made safe; the body as it is when it is not well formed.
std::string safe_multipart(std::string_view body, std::string_view boundary, int depth) {
  Lines split = lines_of(body);
  std::string out, part;
  bool inside = false, closed = false;
  // Does nothing to the output before the first delimiter, when there is no part yet.
  auto flush_part = [&] {
    if (inside) out += safe_entity(part, depth + 1);
    part.clear();
  };
  for (std::string_view line : split.lines) {
    // After the closing delimiter every line is copied as it stands, even one that looks like a
    // delimiter.
    int kind = closed ? 0 : delimiter_kind(line, boundary);
    if (kind != 0) {
      // The line end before a delimiter belongs to the delimiter.
      if (inside && !part.empty()) part.pop_back();
      flush_part();
      if (inside) out += '\n';
      out += line;
      out += '\n';
      inside = kind == 1;
      closed = kind == 2;
      continue;
    }
    if (inside) {
      part += line;
      part += '\n';
    } else {
      out += line;
      out += '\n';
    }
  }
  // Without a closing delimiter the rebuilt text is dropped and the body returned untouched.
  if (!closed) return std::string(body);
  // The loop ends every line with a line feed, so the one the input lacked is taken off again.
  if (!split.last_ended && !out.empty()) out.pop_back();
  return out;
}

// Returns the entity unchanged, or with its body encoded and its header adjusted to match.
// Multiparts are never encoded as a whole; their parts are handled one by one.
std::string safe_entity(std::string_view text, int depth) {
  Entity e = split_entity(text);
  std::string type_value = field_value(e.header, "content-type:");
  std::string type = content_type_only(type_value);
  if (type.starts_with("multipart/")) {
    std::string boundary = header_parameter(type_value, "boundary");
    // Without a boundary the parts cannot be found, and the depth limit bounds the recursion on
    // deeply nested input. Either way the entity stays as it is.
    if (boundary.empty() || depth > 20) return std::string(text);
    return e.header + "\n" + safe_multipart(e.body, boundary, depth);
  }
  // MIME does not allow quoted-printable or base64 on a message/rfc822 body, so message types are
  // left alone.
  if (type.starts_with("message/")) return std::string(text);
  std::string encoding = content_type_only(field_value(e.header, "content-transfer-encoding:"));
  if (encoding == "quoted-printable" || encoding == "base64" || !unsafe_for_signing(e.body))
    return std::string(text);
  // An entity without a type is text/plain by MIME's default.
  bool is_text = type.empty() || type.starts_with("text/");
  // The old encoding field goes first, otherwise the part would carry two that disagree.
  std::string header = without_field(e.header, "content-transfer-encoding:");
  header += is_text ? "Content-Transfer-Encoding: quoted-printable\n"
                    : "Content-Transfer-Encoding: base64\n";
  return header + "\n" + (is_text ? quoted_printable(e.body) : base64(e.body));
}

// Adding the field cannot double it, since split_for_openpgp took any existing MIME-Version out of
// `outer`.
std::string outer_with_mime(const OpenPgpSplit& split) {
  return split.outer + "MIME-Version: 1.0\n";
}

}  // namespace

// Sorts the header fields into outer and content, then builds the content as an entity of its own
// and makes it safe.
OpenPgpSplit split_for_openpgp(std::string_view message) {
  Entity whole = split_entity(message);
  OpenPgpSplit split;
  std::string content;
  bool content_field = false;
  for (std::string_view line : lines_of(whole.header).lines) {
    // Continuation lines follow their field to whichever side it went.
    if (!is_continuation(line)) content_field = is_content_field(line);
    if (content_field) {
      content += std::string(line) + "\n";
    } else {
      split.outer += std::string(line) + "\n";
    }
  }
  content = without_field(content, "mime-version:");
  if (field_value(content, "content-type:").empty())
    content = "Content-Type: text/plain; charset=us-ascii\n" + content;
  std::string entity = content + "\n" + whole.body;
  // The last line must be ended: signed_text covers that line end, and signed_message adds the
  // delimiter's own after it.
  if (!entity.ends_with('\n')) entity += '\n';
  split.entity = safe_entity(entity, 0);
  if (!split.entity.ends_with('\n')) split.entity += '\n';
  return split;
}

// Expects bare LF line ends; "a\r\n" would come out as "a\r\r\n". The reserve allows for one line
// end in 32 characters and is only an estimate.
std::string with_crlf(std::string_view lf_text) {
  std::string out;
  out.reserve(lf_text.size() + lf_text.size() / 32);
  for (char c : lf_text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string signed_text(std::string_view entity) { return with_crlf(entity); }

// The text is 24 characters long and is drawn again until no given text holds it. Its "=-" cannot
// occur in valid quoted-printable or base64, so a clash is rare. The '=' signs are also why the
// boundary is quoted in the header.
std::string openpgp_boundary(const std::vector<std::string_view>& texts) {
  std::random_device random;
  for (;;) {
    char bits[40];
    std::snprintf(bits, sizeof bits, "=-orv-%08x%08x-=", unsigned(random()), unsigned(random()));
    bool clash = false;
    for (std::string_view t : texts) clash = clash || t.find(bits) != std::string_view::npos;
    if (!clash) return bits;
  }
}

// `split` must be the one whose signed_text was signed, because its entity is copied in byte for
// byte.
std::string signed_message(const OpenPgpSplit& split, std::string_view signature,
                           std::string_view micalg, std::string_view boundary) {
  std::string b(boundary);
  std::string out = outer_with_mime(split);
  out += "Content-Type: multipart/signed; micalg=" + std::string(micalg) +
         ";\n protocol=\"application/pgp-signature\";\n boundary=\"" + b + "\"\n\n";
  out += "This is an OpenPGP/MIME signed message (RFC 4880 and 3156).\n";
  // The line end before a delimiter belongs to the delimiter: one more keeps the body's last.
  out += "--" + b + "\n" + split.entity + "\n";
  out += "--" + b + "\n";
  out += "Content-Type: application/pgp-signature; name=\"signature.asc\"\n";
  out += "Content-Description: OpenPGP digital signature\n";
  out += "Content-Disposition: attachment; filename=\"signature.asc\"\n\n";
  out += signature;
  if (!out.ends_with('\n')) out += '\n';
  out += "--" + b + "--\n";
  return out;
}

// Uses only the outer fields of `split`; the content travels inside `armored`. Those outer fields,
// such as the subject, therefore stay readable. The first part is the fixed control part of the
// format, the second holds the data.
std::string encrypted_message(const OpenPgpSplit& split, std::string_view armored,
                              std::string_view boundary) {
  std::string b(boundary);
  std::string out = outer_with_mime(split);
  out +=
      "Content-Type: multipart/encrypted;\n protocol=\"application/pgp-encrypted\";\n"
      " boundary=\"" +
      b + "\"\n\n";
  out += "This is an OpenPGP/MIME encrypted message (RFC 4880 and 3156).\n";
  out += "--" + b + "\n";
  out += "Content-Type: application/pgp-encrypted\n";
  out += "Content-Description: PGP/MIME version identification\n\nVersion: 1\n\n";
  out += "--" + b + "\n";
  out += "Content-Type: application/octet-stream; name=\"encrypted.asc\"\n";
  out += "Content-Description: OpenPGP encrypted message\n";
  out += "Content-Disposition: inline; filename=\"encrypted.asc\"\n\n";
  out += armored;
  if (!out.ends_with('\n')) out += '\n';
  out += "--" + b + "--\n";
  return out;
}

// Reads the list once, dropping comments and quoted text, and finishes an element at each comma
// outside them. With domain "d", the list "\"Doe, J\" <j@x>, bob" gives "j@x" and "bob@d".
std::vector<std::string> list_addresses(std::string_view list, std::string_view domain) {
  std::vector<std::string> out;
  auto add = [&](std::string word) {
    while (!word.empty() && (word.front() == '"' || word.front() == '<')) word.erase(0, 1);
    while (!word.empty() && (word.back() == '"' || word.back() == '>')) word.pop_back();
    if (word.empty()) return;
    if (word.find('@') == std::string::npos && !domain.empty()) word += "@" + std::string(domain);
    // Compared after the domain is added, so with domain "d" the list "bob, bob@d" gives one
    // address. The comparison minds case.
    for (const std::string& seen : out)
      if (seen == word) return;
    out.push_back(word);
  };
  std::string element;
  int comment = 0;
  bool quoted = false;
  auto finish = [&] {
    // When an element has angle brackets, only what they enclose counts and the words around them
    // are taken as a display name. Otherwise each blank-separated word is an address.
    size_t open = element.find('<');
    if (open != std::string::npos) {
      while (open != std::string::npos) {
        size_t close = element.find('>', open);
        add(element.substr(open + 1, close == std::string::npos ? close : close - open - 1));
        open = close == std::string::npos ? close : element.find('<', close);
      }
    } else {
      size_t at = 0;
      while (at < element.size()) {
        size_t start = element.find_first_not_of(" \t\r\n", at);
        if (start == std::string::npos) break;
        size_t end = element.find_first_of(" \t\r\n", start);
        add(element.substr(start, end == std::string::npos ? end : end - start));
        at = end == std::string::npos ? element.size() : end;
      }
    }
    element.clear();
  };
  for (char c : list) {
    // Counts nesting, so "(a (b) c)" is skipped as a whole, along with any commas in it.
    if (!quoted && c == '(') ++comment;
    if (comment > 0) {
      if (c == ')') --comment;
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) {
      finish();
      continue;
    }
    // A display name in quotes is no address.
    if (!quoted && c != '"') element += c;
  }
  // The last element has no comma after it; an empty one adds nothing.
  finish();
  return out;
}

}  // namespace orv
