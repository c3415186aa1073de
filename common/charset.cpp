#include "common/charset.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/text/ascii_case.h"

namespace orv {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// Bytes in the longest valid start of a UTF-8 sequence at `at` (its second byte's range
// depends on the first, as in the Unicode standard's table 3-7), and the length that the
// first byte asks for; 0 and 0 for a byte that starts none.
struct SequenceStart {
  size_t valid = 0;
  size_t wanted = 0;
};

SequenceStart sequence_start(std::string_view s, size_t at) {
  auto b = static_cast<unsigned char>(s[at]);
  unsigned char low = 0x80, high = 0xBF;
  size_t wanted = 0;
  if (b < 0x80) return {1, 1};
  if (b >= 0xC2 && b <= 0xDF) {
    wanted = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    wanted = 3;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    wanted = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return {0, 0};
  }
  size_t n = 1;
  while (n < wanted && at + n < s.size()) {
    auto c = static_cast<unsigned char>(s[at + n]);
    if (c < low || c > high) break;
    low = 0x80, high = 0xBF;
    ++n;
  }
  return {n, wanted};
}

// Appends the valid UTF-8 of `s`; a sequence cut by the end of `s` goes to `cut_r` when given
// (the next piece may complete it), else it is replaced.
void append_valid(std::string_view s, std::string& out_r, std::string* cut_r) {
  size_t i = 0;
  while (i < s.size()) {
    size_t run = i;  // copy valid text in runs
    while (run < s.size()) {
      SequenceStart q = sequence_start(s, run);
      if (q.valid == 0 || q.valid < q.wanted) break;
      run += q.valid;
    }
    out_r.append(s.substr(i, run - i));
    i = run;
    if (i >= s.size()) break;
    SequenceStart q = sequence_start(s, i);
    if (q.valid > 0 && i + q.valid == s.size() && cut_r != nullptr) {
      cut_r->assign(s.substr(i));
      return;
    }
    out_r.append(replacement);
    i += std::max<size_t>(q.valid, 1);
  }
}

}  // namespace

std::string valid_utf8(std::string_view bytes) {
  std::string out;
  append_valid(bytes, out, nullptr);
  return out;
}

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
  utf7_ = false;
  pending_.clear();
}

bool CharsetConverter::open(std::string_view charset) {
  close();
  if (charset_is_utf8(charset)) return true;
  std::string name(charset);
  iconv_t cd = iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;  // read as UTF-8
  handle_ = cd;
  utf7_ = platform::text::equal_ascii_blind(charset, "utf-7") ||
          platform::text::equal_ascii_blind(charset, "utf7");
  return true;
}

// Where UTF-7 text may be cut so that converting the pieces one after the other gives what
// converting it whole gives: before a shifted run ("+" and base64 characters) that is still
// open at the end, for that run is only read whole.
size_t utf7_safe_end(std::string_view text) {
  auto in_base64 = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
  };
  bool in_run = false;
  size_t run_start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (in_run) {
      in_run = in_base64(text[i]);
    } else if (text[i] == '+') {
      in_run = true;
      run_start = i;
    }
  }
  return in_run ? run_start : text.size();
}

void CharsetConverter::convert(std::string_view bytes, std::string& out_r) {
  std::string input = pending_;
  input.append(bytes);
  pending_.clear();
  if (handle_ == nullptr) {
    append_valid(input, out_r, &pending_);
    return;
  }
  size_t end = utf7_ ? utf7_safe_end(input) : input.size();
  run(std::string_view(input).substr(0, end), out_r);
  if (end < input.size()) pending_.assign(input, end);
}

void CharsetConverter::run(std::string_view text, std::string& out_r) {
  std::string input(text);  // iconv takes its input as char*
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
    if (errno == E2BIG) continue;
    if (errno == EINVAL) {  // a character cut at the end: wait for the rest
      pending_.assign(in, in_left);
      break;
    }
    // EILSEQ: a byte the character set does not have. The text after it is read from the
    // initial shift state, so that one bad byte spoils nothing else.
    out_r.append(replacement);
    ++in;
    --in_left;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
}

void CharsetConverter::finish(std::string& out_r) {
  if (handle_ != nullptr && utf7_ && !pending_.empty()) {
    std::string rest;
    rest.swap(pending_);
    run(rest, out_r);  // a shifted run ended by the end of the text
  }
  if (!pending_.empty()) out_r.append(replacement);
  pending_.clear();
  if (handle_ == nullptr) return;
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
