/*
 * Turns raw body lines into display lines in three stages: the transfer encoding is undone, the
 * bytes are converted to UTF-8, and the result is cut at its newlines. A stage may hold back an
 * unfinished part (base64_, converter_, text_), so lines must come in order and finish() last. The
 * constructor sets the stages up from the two header values.
 */
#include "common/body_text.h"

#include "platform/text/ascii_case.h"

namespace orv {

namespace {

using platform::text::ascii_lower;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

bool same_blind(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string content_type_only(std::string_view value) {
  std::string out;
  for (char c : trim(value.substr(0, value.find(';')))) out += ascii_lower(c);
  return out;
}

// Steps from ';' to ';' and returns the first parameter whose name matches. For "text/plain;
// format=flowed; charset=utf-8" the first pass reads "format", finds no match and moves past the
// ';'; the second returns "utf-8".
std::string header_parameter(std::string_view value, std::string_view name) {
  std::size_t i = value.find(';');
  if (i == std::string_view::npos) return std::string();
  ++i;
  while (i < value.size()) {
    std::size_t key_start = i;
    while (i < value.size() && value[i] != '=' && value[i] != ';') ++i;
    std::string_view key = trim(value.substr(key_start, i - key_start));
    if (i >= value.size()) break;
    if (value[i] == ';') {
      ++i;
      continue;
    }
    ++i;  // the '='
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
    std::string text;
    if (i < value.size() && value[i] == '"') {
      // A quoted string may hold ';'; a backslash quotes the next character.
      for (++i; i < value.size() && value[i] != '"'; ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        text += value[i];
      }
      while (i < value.size() && value[i] != ';') ++i;
    } else {
      std::size_t start = i;
      while (i < value.size() && value[i] != ';') ++i;
      text.assign(trim(value.substr(start, i - start)));
    }
    if (same_blind(key, name)) return text;
    ++i;  // the ';'
  }
  return std::string();
}

BodyText::BodyText(std::string_view content_type, std::string_view transfer_encoding) {
  std::string type = content_type_only(content_type);
  if (!type.empty() && type != "text/plain" && type != "text") return;
  encoding_ = transfer_encoding_named(transfer_encoding);
  charset_ = header_parameter(content_type, "charset");
  // An unknown character set alone changes nothing; with base64 or quoted-printable the body is
  // still decoded, and its bytes are read as UTF-8.
  bool converts = !charset_is_utf8(charset_) && converter_.open(charset_);
  changes_ = converts || encoding_ != TransferEncoding::identity;
}

void BodyText::take(const std::string& decoded, std::vector<std::string>& lines_r) {
  std::string utf8;
  converter_.convert(decoded, utf8);
  for (char c : utf8) {
    if (c == '\n') {
      // The '\r' may have come with an earlier piece, so it is looked for in text_, not in utf8.
      if (!text_.empty() && text_.back() == '\r') text_.pop_back();
      lines_r.push_back(std::move(text_));
      text_.clear();
    } else {
      text_ += c;
    }
  }
}

void BodyText::line(std::string_view raw, std::vector<std::string>& lines_r) {
  std::string decoded;
  switch (encoding_) {
    case TransferEncoding::quoted_printable:
      decode_quoted_printable_line(raw, decoded);
      break;
    case TransferEncoding::base64:
      base64_.feed(raw, decoded);
      break;
    case TransferEncoding::identity:
      decoded.assign(raw);
      // Puts back the line end the caller removed, for take() ends a line only at a '\n'.
      decoded += '\n';
      break;
  }
  take(decoded, lines_r);
}

void BodyText::finish(std::vector<std::string>& lines_r) {
  std::string decoded;
  if (encoding_ == TransferEncoding::base64) base64_.finish(decoded);
  take(decoded, lines_r);
  std::string rest;
  converter_.finish(rest);
  text_ += rest;
  // Empty when the body ended in a newline: no extra blank line is added.
  if (!text_.empty()) lines_r.push_back(std::move(text_));
  text_.clear();
}

}  // namespace orv
