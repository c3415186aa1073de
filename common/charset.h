#pragma once
// Text of a named character set turned into UTF-8, through the C library's iconv: what the
// reader needs to show mail written in ISO-8859-x, windows-125x, KOI8-R, ISO-2022-JP, ...
//
// Contract: open() returns false for a character set the system does not know; the converter
// then reads the bytes as UTF-8. Bytes that are not valid in the character set become U+FFFD
// (one for each byte that starts no character, or for the start of a character cut short), so
// the output is always valid UTF-8. Input may be fed in pieces that cut a character: the cut
// part waits for the next piece, and finish() flushes what is left; the text comes out the
// same however the input is cut.

#include <string>
#include <string_view>

namespace orv {

class CharsetConverter {
 public:
  CharsetConverter() = default;
  ~CharsetConverter();
  CharsetConverter(const CharsetConverter&) = delete;
  CharsetConverter& operator=(const CharsetConverter&) = delete;

  bool open(std::string_view charset);
  // Appends the UTF-8 of `bytes` to `out_r`.
  void convert(std::string_view bytes, std::string& out_r);
  void finish(std::string& out_r);

 private:
  void close();
  void run(std::string_view text, std::string& out_r);

  void* handle_ = nullptr;  // an iconv_t, null when bytes are copied as they are
  std::string pending_;     // the start of a character cut at the end of a piece
  bool utf7_ = false;       // UTF-7: a shifted run is converted once it is whole
};

// `bytes` read as UTF-8, each invalid sequence as U+FFFD.
std::string valid_utf8(std::string_view bytes);

// True for names that mean UTF-8 or a subset of it (us-ascii): no conversion needed.
bool charset_is_utf8(std::string_view charset);

// The whole of `bytes` in `charset`, as UTF-8.
std::string charset_to_utf8(std::string_view charset, std::string_view bytes);

}  // namespace orv
