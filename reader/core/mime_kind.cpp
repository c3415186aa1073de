/*
 * Lowercases and trims the type, then lets only bare "text" and "text/plain" with no charset or
 * with us-ascii go without the viewer.
 */
#include "reader/core/mime_kind.h"

#include <cctype>
#include <string>

namespace orv {

bool needs_mime_viewer(std::string_view type) {
  std::string t;
  for (char c : type) t += char(std::tolower(static_cast<unsigned char>(c)));
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  size_t b = 0, e = t.size();
  while (b < e && blank(t[b])) ++b;
  while (e > b && blank(t[e - 1])) --e;
  t = t.substr(b, e - b);
  // A missing type counts as needing the viewer.
  if (t.empty()) return true;
  if (t == "text") return false;
  if (t.rfind("text/plain", 0) != 0) return true;
  size_t cs = t.find("charset");
  if (cs == std::string::npos) return false;
  size_t eq = t.find('=', cs);
  if (eq == std::string::npos) return true;
  std::string value = t.substr(eq + 1);
  // Skips blanks and an opening quote: charset="US-ASCII" yields us-ascii and returns false, while
  // charset=utf-8 returns true.
  size_t vb = 0;
  while (vb < value.size() && (blank(value[vb]) || value[vb] == '"')) ++vb;
  size_t ve = vb;
  while (ve < value.size() && !blank(value[ve]) && value[ve] != '"' && value[ve] != ';') ++ve;
  return value.substr(vb, ve - vb) != "us-ascii";
}

}  // namespace orv
