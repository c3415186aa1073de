/*
 * Turns a raw message into what the pager draws for it: status lines about its signature or
 * decryption, then either display lines or a message for the MIME viewer. read_openpgp_message has
 * find_openpgp_parts cut the message up, passes the pieces to the GnuPG engine and appends the
 * outcome to the caller's OpenPgpReading. The MIME forms end in show_entity, which obeys the inner
 * entity's own header; the inline forms are treated as plain text. The pager calls may_be_openpgp
 * first, with the header alone, to decide whether the whole message must be read.
 */
#include "reader/core/openpgp_reading.h"

#include <cctype>

#include "common/body_text.h"
#include "common/charset.h"
#include "platform/process/terminal_handoff.h"
#include "platform/text/utf8.h"
#include "reader/core/header_display.h"
#include "reader/core/openpgp_structure.h"
#include "reader/core/weed.h"

namespace orv {

namespace openpgp = platform::openpgp;

namespace {

using openpgp::SignatureReport;
using openpgp::SignatureVerdict;

std::string key_words(const SignatureReport& r) {
  return r.key_id.empty() ? std::string("unknown key") : "key 0x" + r.key_id;
}

// A secret key may need its passphrase: gpg-agent's pinentry then takes the terminal for a
// while, so the screen is given to it and taken back (and redrawn) afterwards.
class TerminalLentToAgent {
 public:
  TerminalLentToAgent() : handoff_(platform::terminal_handoff()) {
    if (handoff_) handoff_->release_terminal();
  }
  // Reclaiming in the destructor gives the screen back however the scope is left, and before the
  // code after the scope looks at the result.
  ~TerminalLentToAgent() {
    if (handoff_) handoff_->reclaim_terminal();
  }
  // A copy would reclaim the terminal a second time when it was destroyed.
  TerminalLentToAgent(const TerminalLentToAgent&) = delete;
  TerminalLentToAgent& operator=(const TerminalLentToAgent&) = delete;

 private:
  // Null when there is no handoff to make; both ends test it and then do nothing.
  platform::TerminalHandoff* handoff_;
};

// An empty `when_none` means that a missing signature is no news: a decrypted message without one
// gets no line, while a message that claims to be signed gets the given text.
void add_signature_lines(const std::vector<SignatureReport>& reports, std::string_view when_none,
                         std::vector<std::string>& lines_r) {
  if (reports.empty() && !when_none.empty()) lines_r.emplace_back(when_none);
  for (const SignatureReport& r : reports) lines_r.push_back(signature_status_line(r));
}

void plain_lines(std::string_view text, std::vector<std::string>& lines_r) {
  for (std::string_view line : lines_of(text)) {
    std::string shown(line);
    if (!platform::text::is_valid_utf8(shown)) shown = valid_utf8(shown);
    lines_r.push_back(std::move(shown));
  }
}

// Where the header of an entity ends and its body begins.
size_t body_start(std::string_view entity, size_t& header_end_r) {
  size_t at = 0;
  // `<=` lets an entity that ends in a line feed reach its end as an empty line; substr accepts an
  // offset equal to the size.
  while (at <= entity.size()) {
    size_t end = entity.find('\n', at);
    std::string_view line = entity.substr(at, end == std::string_view::npos ? end : end - at);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty()) {
      header_end_r = at;
      return end == std::string_view::npos ? entity.size() : end + 1;
    }
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  header_end_r = entity.size();
  return entity.size();
}

bool is_content_field(std::string_view line) {
  // Lower-cases the line but not `name`, so the names passed in must be in lower case.
  auto starts = [&](std::string_view name) {
    if (line.size() < name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) return false;
    return true;
  };
  return starts("content-") || starts("mime-version:");
}

// The outer header without its content fields: the shown entity brings its own.
std::string outer_fields(std::string_view message) {
  size_t header_end = 0;
  body_start(message, header_end);
  std::string out;
  bool dropping = false;
  for (std::string_view line : lines_of(message.substr(0, header_end))) {
    bool continuation = line.starts_with(' ') || line.starts_with('\t');
    // A folded field is dropped as a whole: its continuation lines keep the decision made at its
    // first line. So "Content-Type: a;" takes the following " boundary=b" away with it.
    if (!continuation) dropping = is_content_field(line);
    if (dropping) continue;
    out += line;
    out += '\n';
  }
  // No empty line is added, so the caller can append more header fields directly.
  return out;
}

// The decrypted or signed entity shown: text/plain (or untyped) as decoded lines; anything else
// goes to the MIME viewer inside a message with the outer header.
void show_entity(std::string_view message, std::string_view entity, OpenPgpReading& reading) {
  size_t header_end = 0;
  size_t body = body_start(entity, header_end);
  std::string_view header = entity.substr(0, header_end);
  std::string type_value = header_field_value(header, "Content-Type");
  std::string type = content_type_only(type_value);
  // The same test as in inline_pieces: an entity without a type counts as text/plain.
  if (!type.empty() && type != "text/plain") {
    reading.for_viewer = true;
    // The header is left open here. The entity's fields follow MIME-Version directly, and the
    // entity's own empty line ends the combined header.
    reading.viewer_message = outer_fields(message) + "MIME-Version: 1.0\n";
    // Going through lines_of turns CR LF into LF, which matters for a signed part, since that
    // comes with CR LF.
    for (std::string_view line : lines_of(entity)) {
      reading.entity_text += line;
      reading.entity_text += '\n';
    }
    reading.viewer_message += reading.entity_text;
    return;
  }
  BodyText decoder(type_value, header_field_value(header, "Content-Transfer-Encoding"));
  std::vector<std::string> lines;
  for (std::string_view line : lines_of(entity.substr(body))) {
    if (decoder.changes_text())
      decoder.line(line, lines);
    else
      lines.emplace_back(line);
  }
  // The decoder gets the same vector for whatever it still has to add after the last line, so that
  // text passes the UTF-8 check below too.
  if (decoder.changes_text()) decoder.finish(lines);
  for (std::string& line : lines) {
    if (!platform::text::is_valid_utf8(line)) line = valid_utf8(line);
    reading.text_lines.push_back(std::move(line));
  }
}

}  // namespace

std::string signature_status_line(const SignatureReport& r) {
  // Carries its own leading blank, so a signature without a user id leaves no gap. With key id
  // AB12 and validity full, the good case reads "PGP: Good signature from NAME <ADDR> (key 0xAB12,
  // trust full)".
  std::string who = r.user_id.empty() ? std::string() : " from " + r.user_id;
  switch (r.verdict) {
    case SignatureVerdict::good:
      return "PGP: Good signature" + who + " (" + key_words(r) + ", trust " + r.validity + ")";
    case SignatureVerdict::bad:
      // The user id is worded as a claim here, because a signature that does not match proves
      // nothing about who sent the text.
      return "PGP: BAD signature" + (r.user_id.empty() ? "" : " claiming to be from " + r.user_id) +
             " (" + key_words(r) + "): the text is not what was signed";
    case SignatureVerdict::no_public_key:
      return "PGP: Signature not checked: no public key (" + key_words(r) + ")";
    case SignatureVerdict::expired:
      return "PGP: Signature" + who + " by an expired key or expired (" + key_words(r) + ")";
    case SignatureVerdict::revoked:
      return "PGP: Signature" + who + " by a REVOKED key (" + key_words(r) + ")";
    // Leaves the switch for the general line below, which adds the engine's own detail.
    case SignatureVerdict::failed:
      break;
  }
  return "PGP: Signature not checked (" + key_words(r) + "): " + r.detail;
}

// A cheap filter that may say yes too often: it searches the whole header, so a subject that
// mentions "multipart/signed" passes as well. read_openpgp_message then decides from the
// structure. An inline block is noticed only through `armored_block`.
bool may_be_openpgp(bool armored_block, std::string_view message) {
  if (armored_block) return true;
  // Without an empty line find gives npos, and the whole text is taken as header.
  std::string header(message.substr(0, message.find("\n\n")));
  for (char& c : header) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return header.find("multipart/signed") != std::string::npos ||
         header.find("multipart/encrypted") != std::string::npos;
}

std::vector<std::string> openpgp_header_lines(const std::vector<std::string>& weeds,
                                              std::string_view message, bool weeding, int width) {
  std::vector<std::string> shown, field;
  // Fields are collected line by line and formatted once complete, because header_display_lines
  // takes a field together with its continuation lines.
  auto flush = [&] {
    if (field.empty()) return;
    for (std::string& line : header_display_lines(field, width)) shown.push_back(std::move(line));
    field.clear();
  };
  bool skipping = false;
  for (std::string_view line : lines_of(message)) {
    if (line.empty()) break;
    if (line.starts_with(' ') || line.starts_with('\t')) {
      // A continuation line shares the fate of its field; one that comes before any field has
      // nothing to join and is dropped.
      if (!skipping && !field.empty()) field.emplace_back(line);
      continue;
    }
    // The previous field must go out before `skipping` and `field` are set for the new one.
    flush();
    skipping = weeding && weeded(weeds, line);
    if (!skipping) field.emplace_back(line);
  }
  // The last field has no successor to flush it.
  flush();
  return shown;
}

// False leaves `reading` untouched, so the caller can show the message as usual. A failed check or
// decryption still returns true, with the error as a status line.
bool read_openpgp_message(std::string_view message, OpenPgpReading& reading) {
  OpenPgpParts parts = find_openpgp_parts(message);
  std::vector<SignatureReport> reports;
  std::string error;
  switch (parts.form) {
    case OpenPgpForm::none:
      return false;
    case OpenPgpForm::mime_signed: {
      // A result of 1 means that the reports can be listed, not that the signature is good; that
      // is in each report's verdict.
      if (openpgp::verify_detached(parts.signed_part, parts.signature, reports, error) == 1)
        add_signature_lines(reports, "PGP: The signature part holds no signature",
                            reading.status_lines);
      else
        reading.status_lines.push_back("PGP: Signature could not be read: " + error);
      // The signed text is shown whatever the check said; the status lines above it carry the
      // outcome.
      show_entity(message, parts.signed_part, reading);
      return true;
    }
    case OpenPgpForm::mime_encrypted: {
      std::string plain;
      int done;
      {
        TerminalLentToAgent lent;
        done = openpgp::decrypt(parts.armored, plain, reports, error);
      }
      if (done != 1) {
        reading.status_lines.push_back("PGP: Could not decrypt: " + error);
        // With no clear text to show, the armored block itself is displayed.
        plain_lines(parts.armored, reading.text_lines);
        return true;
      }
      reading.status_lines.emplace_back(
          "PGP: Decrypted for display (the folder keeps it encrypted)");
      add_signature_lines(reports, "", reading.status_lines);
      // The decrypted text is a MIME entity with a header of its own, unlike the inline result
      // below.
      show_entity(message, plain, reading);
      return true;
    }
    case OpenPgpForm::inline_signed:
    case OpenPgpForm::inline_encrypted: {
      std::string text;
      int done;
      if (parts.form == OpenPgpForm::inline_signed) {
        done = openpgp::verify_inline(parts.armored, text, reports, error);
        if (done == 1)
          add_signature_lines(reports, "PGP: The signed block holds no signature",
                              reading.status_lines);
        else
          reading.status_lines.push_back("PGP: Signature could not be read: " + error);
      } else {
        {
          TerminalLentToAgent lent;
          done = openpgp::decrypt(parts.armored, text, reports, error);
        }
        if (done == 1) {
          reading.status_lines.emplace_back(
              "PGP: Decrypted for display (the folder keeps it encrypted)");
          add_signature_lines(reports, "", reading.status_lines);
        } else {
          reading.status_lines.push_back("PGP: Could not decrypt: " + error);
        }
      }
      // On failure, or when the engine gave no text, the block is shown as it stood in the
      // message.
      if (done != 1 || text.empty()) text = parts.armored;
      // The three pieces go out in message order. find_openpgp_parts has already undone the body's
      // transfer encoding, so no decoding is needed here.
      plain_lines(parts.text_before, reading.text_lines);
      plain_lines(text, reading.text_lines);
      plain_lines(parts.text_after, reading.text_lines);
      return true;
    }
  }
  return false;
}

}  // namespace orv
