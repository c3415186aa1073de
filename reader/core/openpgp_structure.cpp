/*
 * Cuts a message into the pieces that OpenPGP needs, by text structure alone. find_openpgp_parts
 * splits header from body and tries the PGP/MIME layout first, then an armored block in a plain
 * text body. The helpers work on views into the caller's text, and the pieces are copied into
 * strings when they are stored in OpenPgpParts. lines_of is the common line splitter, here and in
 * the reading code, so LF and CR LF messages give the same lines.
 */
#include "reader/core/openpgp_structure.h"

#include <cctype>
#include <vector>

#include "common/body_text.h"
#include "common/transfer_text.h"
#include "platform/text/ascii_case.h"

namespace orv {

// The views point into `text`, which must outlive them. "a\r\nb" gives "a" and "b", "a\n" gives
// just "a", "\n" gives one empty line, and an empty text gives none.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // One CR at most is taken off; a further one stays part of the line.
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

namespace {

// The casts matter: std::tolower is undefined for a negative char, which a byte above 0x7f may be.
bool same_blind(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

using platform::text::ascii_lower;

struct Entity {
  std::string_view header, body;
};

// Header and body of an entity: the body starts after the first empty line.
Entity split_entity(std::string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    std::string_view line = text.substr(at, end == std::string_view::npos ? end : end - at);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty()) {
      size_t body = end == std::string_view::npos ? text.size() : end + 1;
      return {text.substr(0, at), text.substr(body)};
    }
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return {text, {}};
}

// A delimiter line of `boundary` (RFC 2046 5.1.1: blanks may follow it); 2 for the closing one.
int delimiter_kind(std::string_view line, std::string_view boundary) {
  // A line shorter than the boundary gives a shorter substr and so fails the comparison; the "--"
  // test keeps the offset 2 in range.
  if (!line.starts_with("--") || line.substr(2, boundary.size()) != boundary) return 0;
  std::string_view rest = line.substr(2 + boundary.size());
  int kind = 1;
  if (rest.starts_with("--")) {
    kind = 2;
    rest.remove_prefix(2);
  }
  // Anything but blanks after the boundary makes this an ordinary line. With boundary "b1", "--b1
  // " gives 1 and "--b1--" gives 2, but "--b12" gives 0.
  for (char c : rest)
    if (c != ' ' && c != '\t') return 0;
  return kind;
}

// The body parts of a multipart body, each as its lines; the preamble and epilogue are left
// out. Empty when the body does not end with a closing delimiter.
std::vector<std::vector<std::string_view>> body_parts(std::string_view body,
                                                      std::string_view boundary) {
  std::vector<std::vector<std::string_view>> parts;
  bool inside = false, closed = false;
  for (std::string_view line : lines_of(body)) {
    int kind = delimiter_kind(line, boundary);
    if (kind == 2) {
      // A closing delimiter counts only after an opening one. For "pre", "--b", "x", "--b--",
      // "post" the result is one part holding "x".
      closed = inside;
      break;
    }
    if (kind == 1) {
      parts.emplace_back();
      inside = true;
    } else if (inside) {
      parts.back().push_back(line);
    }
  }
  // A body cut short gives no parts at all, so its last part is not taken for a complete one.
  if (!closed) parts.clear();
  return parts;
}

// `end` goes between lines, not after the last: the final line break belongs to the delimiter.
// {"a", "b"} with CR LF gives "a\r\nb", and an empty last line keeps the break before it.
std::string joined(const std::vector<std::string_view>& lines, std::string_view end) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += end;
    text += lines[i];
  }
  return text;
}

std::string part_type(std::string_view part) {
  return content_type_only(header_field_value(split_entity(part).header, "Content-Type"));
}

// Each false return comes before the first write to `parts`.
bool mime_pieces(std::string_view header, std::string_view body, OpenPgpParts& parts) {
  std::string type_value = header_field_value(header, "Content-Type");
  std::string type = content_type_only(type_value);
  std::string protocol = ascii_lower(header_parameter(type_value, "protocol"));
  // Kept in its own case, unlike the protocol, because delimiter_kind compares the boundary
  // exactly.
  std::string boundary = header_parameter(type_value, "boundary");
  if (boundary.empty()) return false;
  bool is_signed = type == "multipart/signed" && protocol == "application/pgp-signature";
  bool is_encrypted = type == "multipart/encrypted" && protocol == "application/pgp-encrypted";
  if (!is_signed && !is_encrypted) return false;
  auto found = body_parts(body, boundary);
  // Both layouts have exactly two parts: content and signature, or the control part and the
  // encrypted data.
  if (found.size() != 2) return false;
  if (is_signed) {
    std::string second = joined(found[1], "\n");
    if (part_type(second) != "application/pgp-signature") return false;
    // The signature covers the part's header as well as its body, with CR LF line ends, so the
    // part is stored whole and its line ends are rebuilt whatever the folder uses.
    parts.signed_part = joined(found[0], "\r\n");
    parts.signature = std::string(split_entity(second).body);
    parts.form = OpenPgpForm::mime_signed;
    return true;
  }
  std::string first = joined(found[0], "\n"), second = joined(found[1], "\n");
  if (part_type(first) != "application/pgp-encrypted" ||
      part_type(second) != "application/octet-stream")
    return false;
  parts.armored = std::string(split_entity(second).body);
  parts.form = OpenPgpForm::mime_encrypted;
  return true;
}

// The body as text: its transfer encoding undone, LF lines.
std::string body_as_text(std::string_view header, std::string_view body) {
  TransferEncoding encoding =
      transfer_encoding_named(header_field_value(header, "Content-Transfer-Encoding"));
  std::string text;
  if (encoding == TransferEncoding::base64) {
    Base64Decoder decoder;
    decoder.feed(body, text);
    decoder.finish(text);
    std::string lf;
    // Decoded text may bring CR LF of its own; dropping the CRs lets the armor lines match and
    // keeps the LF rule.
    for (char c : text)
      if (c != '\r') lf += c;
    return lf;
  }
  for (std::string_view line : lines_of(body)) {
    if (encoding == TransferEncoding::quoted_printable) {
      // No line feed is added here, unlike below: a soft line break must join two lines, so the
      // line end is left to the decoder.
      decode_quoted_printable_line(line, text);
    } else {
      text += line;
      text += '\n';
    }
  }
  return text;
}

bool inline_pieces(std::string_view header, std::string_view body, OpenPgpParts& parts) {
  std::string type = content_type_only(header_field_value(header, "Content-Type"));
  if (!type.empty() && type != "text/plain") return false;
  std::string text = body_as_text(header, body);
  struct Block {
    std::string_view begin, end;
    OpenPgpForm form;
  };
  constexpr Block blocks[] = {
      {"-----BEGIN PGP SIGNED MESSAGE-----", "-----END PGP SIGNATURE-----",
       OpenPgpForm::inline_signed},
      {"-----BEGIN PGP MESSAGE-----", "-----END PGP MESSAGE-----", OpenPgpForm::inline_encrypted},
  };
  // These views point into the local `text`; the pieces below are therefore built as new strings.
  std::vector<std::string_view> lines = lines_of(text);
  for (size_t first = 0; first < lines.size(); ++first) {
    for (const Block& b : blocks) {
      // The whole line must match. A marker that is quoted with "> " or followed by a blank does
      // not open a block.
      if (lines[first] != b.begin) continue;
      // The first end line of the same kind closes the block. If there is none, the search goes on
      // from the next line, so a stray begin line does not hide a later complete block.
      for (size_t last = first + 1; last < lines.size(); ++last) {
        if (lines[last] != b.end) continue;
        auto slice = [&](size_t from, size_t to) {
          std::string out;
          for (size_t i = from; i < to; ++i) {
            out += lines[i];
            out += '\n';
          }
          return out;
        };
        parts.text_before = slice(0, first);
        parts.armored = slice(first, last + 1);
        parts.text_after = slice(last + 1, lines.size());
        parts.form = b.form;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

std::string header_field_value(std::string_view header, std::string_view name) {
  std::string value;
  bool taking = false;
  for (std::string_view line : lines_of(header)) {
    bool continuation = line.starts_with(' ') || line.starts_with('\t');
    if (taking && continuation) {
      // A folded line is added with its leading blank, which separates the pieces: "Content-Type:
      // a;" followed by " b=c" gives "a; b=c".
      value += line;
      continue;
    }
    if (taking) break;
    size_t colon = line.find(':');
    // A continuation of another field is passed over even if it has a colon, so its text cannot
    // pose as a field name.
    if (continuation || colon == std::string_view::npos) continue;
    std::string_view field = line.substr(0, colon);
    while (field.ends_with(' ')) field.remove_suffix(1);
    if (!same_blind(field, name)) continue;
    value = std::string(line.substr(colon + 1));
    taking = true;
  }
  // Blanks after the colon go; a value of nothing but blanks comes back empty, just like an absent
  // field.
  size_t start = value.find_first_not_of(" \t");
  return start == std::string::npos ? std::string() : value.substr(start);
}

// A message that fits neither layout comes back with form none and empty pieces; the resets make
// sure that a failed attempt leaves nothing behind.
OpenPgpParts find_openpgp_parts(std::string_view message) {
  OpenPgpParts parts;
  Entity whole = split_entity(message);
  if (!mime_pieces(whole.header, whole.body, parts)) {
    parts = OpenPgpParts{};
    if (!inline_pieces(whole.header, whole.body, parts)) parts = OpenPgpParts{};
  }
  return parts;
}

}  // namespace orv
