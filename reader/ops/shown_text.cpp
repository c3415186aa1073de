/*
 * Tracks whether a message's lines stand in a header, in a body with a decoder, or in text shown
 * unchanged. Header fields are collected until the blank line, where the need for a decoder is
 * decided; a boundary line flushes that decoder and starts the next part's header or ends the
 * multipart. Lines must come in order, with finish() last, because a decoder can hold text back.
 */
#include "reader/ops/shown_text.h"

#include <cctype>

#include "common/encoded_words.h"

namespace orv {

namespace {

// Character sets in which ASCII text is not written as ASCII bytes.
bool stateful_or_wide(std::string_view charset) {
  std::string lower;
  for (char c : charset) lower += char(std::tolower(static_cast<unsigned char>(c)));
  for (std::string_view prefix : {"iso-2022", "utf-7", "utf-16", "utf-32", "ucs", "hz"})
    if (lower.starts_with(prefix)) return true;
  return false;
}

std::string_view without_trailing_blanks(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

void ShownText::start_body() {
  body_.reset();
  if (content_type_only(fields_.content_type).starts_with("multipart/")) {
    std::string b = header_parameter(fields_.content_type, "boundary");
    // The preamble before the first part is shown as it stands.
    if (!b.empty()) boundaries_.push_back(b);
    return;
  }
  body_ = std::make_unique<BodyText>(fields_.content_type, fields_.transfer_encoding);
  if (!body_->changes_text()) {
    body_.reset();
  } else if (ascii_only_ && !body_->undoes_transfer_encoding() &&
             !stateful_or_wide(body_->charset())) {
    body_.reset();
  }
}

bool ShownText::boundary(std::string_view raw, std::vector<std::string>& shown_r) {
  if (!raw.starts_with("--")) return false;
  std::string_view rest = without_trailing_blanks(raw.substr(2));
  // Innermost first. A match on an outer boundary also drops inner multiparts that were not
  // closed: with {"a", "b"}, the line "--a" leaves {"a"}. The line "--ab" matches neither, as only
  // "--" or nothing may follow the name.
  for (size_t i = boundaries_.size(); i-- > 0;) {
    const std::string& b = boundaries_[i];
    if (!rest.starts_with(b)) continue;
    std::string_view after = rest.substr(b.size());
    if (!after.empty() && after != "--") continue;
    // Text the decoder still holds belongs before the boundary line.
    if (body_) body_->finish(shown_r);
    body_.reset();
    shown_r.emplace_back(raw);
    if (after == "--") {
      // The end of this multipart: its epilogue is shown as it stands.
      boundaries_.resize(i);
    } else {
      boundaries_.resize(i + 1);
      in_header_ = true;
      fields_ = BodyFields{};
    }
    return true;
  }
  return false;
}

bool ShownText::line(std::string_view raw, std::vector<std::string>& shown_r) {
  if (in_header_) {
    if (raw.empty()) {
      in_header_ = false;
      start_body();
      return true;
    }
    fields_.note(raw);
    if (!has_encoded_words(raw)) return true;
    shown_r.push_back(decode_encoded_words(raw));
    return false;
  }
  // Tested before decoding, so that a separator is not fed to the decoder as body text.
  if (!boundaries_.empty() && boundary(raw, shown_r)) return false;
  if (!body_) return true;
  body_->line(raw, shown_r);
  return false;
}

void ShownText::finish(std::vector<std::string>& shown_r) {
  if (body_) body_->finish(shown_r);
  body_.reset();
}

}  // namespace orv
