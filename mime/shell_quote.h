#pragma once
// Quoting values for a /bin/sh command line so that each stays one word and runs nothing.
//
// A mailcap template may already put "%s" inside single or double quotes ('%s', "%s"), so the
// quoting follows the template: ShellQuoteState tracks where the template text stands, and
// quote() gives the form that is safe at that point.

#include <string>
#include <string_view>

namespace mime {

class ShellQuoteState {
 public:
  enum class Context { kPlain, kSingle, kDouble };

  // Follows one character of template text copied to the command line.
  void track(char c);
  // `value` as text to insert at the current point of the command line. A pending template
  // backslash is used up by the inserted text.
  std::string quote(std::string_view value);
  Context context() const { return context_; }

 private:
  Context context_ = Context::kPlain;
  bool escaped_ = false;  // the previous template character was an unquoted backslash
};

}  // namespace mime
