#include "platform/win/detail/cell_text.h"

#include "platform/text/utf8.h"

namespace platform::win::detail {

std::vector<Glyph> glyphs_of(std::string_view text) {
  std::vector<Glyph> out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out.push_back(Glyph{std::string(1, b < 32 || b == 127 ? ' ' : char(b)), 1});
      ++i;
      continue;
    }
    text::DecodedChar d = text::decode_at(text, i);
    std::string_view bytes = text.substr(i, static_cast<std::size_t>(d.length));
    i += static_cast<std::size_t>(d.length);
    if (!d.valid || text::is_terminal_control(d.code)) {
      out.push_back(Glyph{"?", 1});
      continue;
    }
    int width = text::char_width(d.code);
    if (width == 0) {
      if (out.empty()) out.push_back(Glyph{" ", 1});
      out.back().text.append(bytes);
      continue;
    }
    out.push_back(Glyph{std::string(bytes), width});
  }
  return out;
}

}  // namespace platform::win::detail
