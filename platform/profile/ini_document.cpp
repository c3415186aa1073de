/*
 * Holds a profile as plain lines and interprets them anew on each lookup, with no separate table
 * of sections and keys to keep in step. Two small recognisers decide whether a line is a section
 * header or a key; find_section turns a name into a range of lines and find_key searches within
 * that range. Edits change, insert or erase only the lines concerned, so the rest of the text and
 * its order survive a round trip through parse and text. Positions and views obtained from the
 * lines hold only until the next edit.
 */
#include "platform/profile/ini_document.h"

#include "platform/text/ascii_case.h"

namespace platform {

namespace {

std::string_view trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  // The result is a view into the caller's text, not a copy; a string of blanks gives an empty
  // view.
  return s.substr(b, e - b);
}

bool section_header(std::string_view line, std::string_view& name_r) {
  line = trim(line);
  if (line.empty() || line.front() != '[') return false;
  size_t close = line.find(']');
  if (close == std::string_view::npos) return false;
  // Text after the first "]" is ignored: "[ Fonts ] ; old" gives "Fonts".
  name_r = trim(line.substr(1, close - 1));
  return true;
}

bool key_line(std::string_view line, std::string_view& key_r, std::string_view& value_r) {
  line = trim(line);
  // A ";" counts as a comment only at the start of the line; in "a=1;2" it is part of the value
  // "1;2".
  if (line.empty() || line.front() == ';' || line.front() == '[') return false;
  // The first "=" separates, so "a=b=c" has the key "a" and the value "b=c".
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key_r = trim(line.substr(0, eq));
  if (key_r.empty()) return false;
  value_r = trim(line.substr(eq + 1));
  // At least two characters are needed, so that a lone quote is not taken as both the opening and
  // the closing one. Blanks inside the quotes are kept, as the trimming came earlier.
  if (value_r.size() >= 2 && (value_r.front() == '"' || value_r.front() == '\'') &&
      value_r.back() == value_r.front()) {
    value_r = value_r.substr(1, value_r.size() - 2);
  }
  return true;
}

}  // namespace

IniDocument IniDocument::parse(std::string_view text) {
  IniDocument doc;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view line = text.substr(pos, end - pos);
    // Every CR before the line feed belongs to the line end, or each save would drop one more.
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    doc.lines_.emplace_back(line);
    // Text ending in a line feed gets no extra empty line: "a\n" is one line, just like "a", while
    // "a\n\n" is two.
    pos = end + 1;
  }
  return doc;
}

std::string IniDocument::text() const {
  std::string out;
  for (const std::string& line : lines_) {
    out += line;
    out += '\n';
  }
  return out;
}

std::optional<IniDocument::Span> IniDocument::find_section(std::string_view section) const {
  section = trim(section);
  for (size_t i = 0; i < lines_.size(); ++i) {
    std::string_view name;
    if (!section_header(lines_[i], name) || !platform::text::equal_ascii_blind(name, section))
      continue;
    size_t end = i + 1;
    std::string_view other;
    while (end < lines_.size() && !section_header(lines_[end], other)) ++end;
    // The section runs up to the next header of any name or the end of the file, so trailing
    // comments and blank lines belong to it.
    return Span{i, end};
  }
  return std::nullopt;
}

std::optional<size_t> IniDocument::find_key(const Span& span, std::string_view key) const {
  key = trim(key);
  // Starts below the header; `span` must come from find_section with no edit in between.
  for (size_t i = span.header + 1; i < span.end; ++i) {
    std::string_view k, v;
    if (key_line(lines_[i], k, v) && platform::text::equal_ascii_blind(k, key)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> IniDocument::value(std::string_view section,
                                              std::string_view key) const {
  std::optional<Span> span = find_section(section);
  if (!span) return std::nullopt;
  std::optional<size_t> at = find_key(*span, key);
  if (!at) return std::nullopt;
  std::string_view k, v;
  // Cannot fail here, since find_key returns only lines that key_line accepts; the call is
  // repeated to get the value.
  key_line(lines_[*at], k, v);
  return std::string(v);
}

std::vector<std::string> IniDocument::section_names() const {
  std::vector<std::string> names;
  for (const std::string& line : lines_) {
    std::string_view name;
    // Names appear in file order, and a section that occurs twice is listed twice.
    if (section_header(line, name)) names.emplace_back(name);
  }
  return names;
}

std::vector<std::string> IniDocument::key_names(std::string_view section) const {
  std::vector<std::string> names;
  std::optional<Span> span = find_section(section);
  if (!span) return names;
  for (size_t i = span->header + 1; i < span->end; ++i) {
    std::string_view k, v;
    if (key_line(lines_[i], k, v)) names.emplace_back(k);
  }
  return names;
}

void IniDocument::set_value(std::string_view section, std::string_view key,
                            std::string_view value) {
  section = trim(section);
  key = trim(key);
  std::optional<Span> span = find_section(section);
  if (!span) {
    // Puts a blank line before the new section unless the file is empty or already ends in one.
    if (!lines_.empty() && !trim(lines_.back()).empty()) lines_.emplace_back();
    lines_.push_back("[" + std::string(section) + "]");
    lines_.push_back(std::string(key) + "=" + std::string(value));
    return;
  }
  if (std::optional<size_t> at = find_key(*span, key)) {
    std::string_view k, v;
    key_line(lines_[*at], k, v);
    // `k` points into the line being replaced; this works because the new string is complete
    // before it is assigned.
    lines_[*at] = std::string(k) + "=" + std::string(value);  // keeps the file's spelling
    return;
  }
  // Starting from the header covers a section without keys: the new key then goes directly below
  // it.
  size_t after = span->header;
  for (size_t i = span->header + 1; i < span->end; ++i) {
    std::string_view k, v;
    // Ends at the last key, not the last line, so a new key lands above the blank lines that
    // separate the next section. For a header at 4, keys at 5 and 6 and a blank line at 7, it is
    // inserted at 7.
    if (key_line(lines_[i], k, v)) after = i;
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after + 1),
                std::string(key) + "=" + std::string(value));
}

bool IniDocument::remove_key(std::string_view section, std::string_view key) {
  std::optional<Span> span = find_section(section);
  if (!span) return false;
  std::optional<size_t> at = find_key(*span, key);
  if (!at) return false;
  // Only the first match is erased.
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*at));
  return true;
}

bool IniDocument::remove_section(std::string_view section) {
  std::optional<Span> span = find_section(section);
  if (!span) return false;
  // Removes the header and everything up to the next one, comments included.
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(span->header),
               lines_.begin() + static_cast<std::ptrdiff_t>(span->end));
  return true;
}

}  // namespace platform
