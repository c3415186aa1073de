/*
 * Converts text to UTF-8 piece by piece through an iconv handle, or copies it when the handle is
 * null. open() chooses between the two, convert() may then be called for each piece, and finish()
 * ends the text. charset_to_utf8 runs these three in order for text held whole.
 */
#include "common/charset.h"

#include <iconv.h>

#include <cerrno>
#include <string>

#include "platform/text/ascii_case.h"

namespace orv {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

}  // namespace

bool charset_is_utf8(std::string_view charset) {
  for (std::string_view name :
       {"utf-8", "utf8", "us-ascii", "ascii", "us_ascii", "ansi_x3.4-1968"}) {
    if (platform::text::equal_ascii_blind(charset, name)) return true;
  }
  return charset.empty();
}

CharsetConverter::~CharsetConverter() { close(); }

void CharsetConverter::close() {
  if (handle_ != nullptr) iconv_close(static_cast<iconv_t>(handle_));
  handle_ = nullptr;
  pending_.clear();
}

bool CharsetConverter::open(std::string_view charset) {
  // Closing first frees an earlier handle and leaves handle_ null, so a failed open ends in plain
  // copying.
  close();
  if (charset_is_utf8(charset)) return true;
  std::string name(charset);
  iconv_t cd = iconv_open("UTF-8", name.c_str());
  // iconv_open reports failure as -1, not null; stored in handle_, that value would pass for an
  // open converter.
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  handle_ = cd;
  return true;
}

void CharsetConverter::convert(std::string_view bytes, std::string& out_r) {
  if (handle_ == nullptr) {
    out_r.append(bytes);
    return;
  }
  // Bytes kept from the last piece go first: a two-byte character cut in the middle is completed
  // here.
  std::string input = pending_;
  input.append(bytes);
  pending_.clear();
  auto cd = static_cast<iconv_t>(handle_);
  char* in = input.data();
  std::size_t in_left = input.size();
  char buffer[1024];
  while (in_left > 0) {
    char* out = buffer;
    std::size_t out_left = sizeof buffer;
    std::size_t r = iconv(cd, &in, &in_left, &out, &out_left);
    out_r.append(buffer, sizeof buffer - out_left);
    if (r != static_cast<std::size_t>(-1)) break;
    // The buffer is full. iconv has already moved in and in_left past what it used, so the next
    // round goes on from there.
    if (errno == E2BIG) continue;
    if (errno == EINVAL) {  // a character cut at the end: wait for the rest
      pending_.assign(in, in_left);
      break;
    }
    // EILSEQ: a byte the character set does not have.
    out_r.append(replacement);
    // One byte is skipped so that the loop moves on; otherwise iconv would stop at the same byte
    // again.
    ++in;
    --in_left;
  }
}

void CharsetConverter::finish(std::string& out_r) {
  if (handle_ == nullptr) return;
  if (!pending_.empty()) {
    out_r.append(replacement);
    pending_.clear();
  }
  // Back to the initial shift state (ISO-2022-JP and the like).
  char buffer[64];
  char* out = buffer;
  std::size_t out_left = sizeof buffer;
  iconv(static_cast<iconv_t>(handle_), nullptr, nullptr, &out, &out_left);
  out_r.append(buffer, sizeof buffer - out_left);
}

std::string charset_to_utf8(std::string_view charset, std::string_view bytes) {
  CharsetConverter converter;
  std::string out;
  // The result can be ignored, since after a failure convert() copies the bytes.
  converter.open(charset);
  converter.convert(bytes, out);
  converter.finish(out);
  return out;
}

}  // namespace orv
