/*
 * Chooses the colour sequence of each role and sends it raw, so that the cursor bookkeeping is not
 * disturbed. default_colour_roles fills the roles left empty, except the prompt, which then writes
 * nothing. write_menu_text reads '<' and '>' in a menu text as marks around a key: they switch
 * colours, or become brackets when colours are off.
 */
#include "reader/screen/colours.h"

#include "reader/screen/text_screen.h"

namespace orv {

namespace {

constexpr const char* foregrounds[8] = {"\033[30m", "\033[31m", "\033[1;32m", "\033[33m",
                                        "\033[34m", "\033[35m", "\033[36m",   "\033[1;37m"};
constexpr const char* backgrounds[8] = {"\033[40m", "\033[41m", "\033[1;42m", "\033[43m",
                                        "\033[44m", "\033[45m", "\033[46m",   "\033[1;47m"};

// The % of C++ keeps the sign of n: -1 gives -1, which the added 8 and the second % turn into 7, a
// valid index.
int modulo8(int n) { return ((n % 8) + 8) % 8; }

const std::string& role_text(const ColourRoles& colours, ColourRole role) {
  switch (role) {
    case ColourRole::title:
      return colours.title;
    case ColourRole::normal:
      return colours.normal;
    case ColourRole::menu:
      return colours.menu;
    case ColourRole::prompt:
      break;
  }
  return colours.prompt;
}

}  // namespace

std::string colour_sequence(int foreground, int background) {
  return std::string(foregrounds[modulo8(foreground)]) + backgrounds[modulo8(background)];
}

void TextScreen::default_colour_roles() {
  if (colours.title.empty()) colours.title = colour_sequence(1, 7);
  if (colours.normal.empty()) colours.normal = colour_sequence(0, 7);
  if (colours.menu.empty()) colours.menu = colour_sequence(2, 7);
}

void TextScreen::write_colour(ColourRole role) {
  const std::string& text = role_text(colours, role);
  if (colours.colours_off || text.empty()) return;
  write_raw(text);
}

int TextScreen::write_menu_text(std::string_view text) {
  bool coloured = !colours.colours_off;
  size_t marker_start = std::string_view::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '<') {
      marker_start = i;
      if (coloured) {
        write_colour(ColourRole::normal);
      } else if (i > 0 && text[i - 1] != ' ') {
        // With colours off "a<b>" comes out as "a(b)", while after a space, or at the start, "<b>"
        // comes out as "b)".
        write_char('(');
      }
    } else if (c == '>' && marker_start != std::string_view::npos) {
      if (coloured) {
        write_colour(ColourRole::menu);
      } else if (i - marker_start - 1 <= 1) {
        write_char(')');
      }
      // From here a further '>' is plain text until another '<' opens a mark.
      marker_start = std::string_view::npos;
    } else {
      write_char(static_cast<unsigned char>(c));
    }
  }
  return 0;
}

}  // namespace orv
