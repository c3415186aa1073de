/*
 * Follows the quoting of a shell command line while template text is copied to it, and writes
 * inserted values in the form that fits the current point. Template characters go through track()
 * in order, inserted values through quote() only, which leaves context_ as it was.
 */
#include "mime/shell_quote.h"

#include "platform/process/shell_command.h"

namespace mime {

void ShellQuoteState::track(char c) {
  // The character after a backslash is literal, so \" neither opens nor closes a quoted stretch.
  if (escaped_) {
    escaped_ = false;
    return;
  }
  switch (context_) {
    case Context::kPlain:
      if (c == '\\')
        escaped_ = true;
      else if (c == '\'')
        context_ = Context::kSingle;
      else if (c == '"')
        context_ = Context::kDouble;
      break;
    case Context::kSingle:
      if (c == '\'') context_ = Context::kPlain;
      break;
    case Context::kDouble:
      if (c == '\\')
        escaped_ = true;
      else if (c == '"')
        context_ = Context::kPlain;
      break;
  }
}

std::string ShellQuoteState::quote(std::string_view value) {
  std::string out;
  switch (context_) {
    case Context::kPlain:
      // A backslash just before would escape our opening quote: give it a quote to escape.
      if (escaped_) out += '\'';
      out += platform::shell_quoted(value);
      break;
    case Context::kSingle:
      for (char c : value) {
        // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one
        // added and the quote reopened: a'b becomes a'\''b.
        if (c == '\'')
          out += "'\\''";
        else
          out += c;
      }
      break;
    case Context::kDouble:
      if (escaped_) out += '"';
      for (char c : value) {
        // These four keep a special meaning inside double quotes: a$b goes in as a\$b.
        if (c == '$' || c == '`' || c == '"' || c == '\\') out += '\\';
        out += c;
      }
      break;
  }
  escaped_ = false;
  return out;
}

}  // namespace mime
