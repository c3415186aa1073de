/*
 * Picks the command for showing a content type as text by walking the mailcap search list and
 * stopping at the first file that counts as having entries. That file's text is joined into
 * logical entries, each entry is split into fields, and the first one that matches the type and
 * carries the flag supplies its second field. The file chosen is final: if nothing in it matches,
 * the result is empty and later files are not tried.
 */
#include "common/auto_view.h"

#include <memory>
#include <vector>

#include "common/mailcap_files.h"
#include "platform/fs/dos_file.h"
#include "platform/text/ascii_case.h"

namespace orv {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// The logical entries of a mailcap text: continuation lines joined, comments and blank lines
// left out.
std::vector<std::string> logical_entries(std::string_view text, bool& any_r) {
  std::vector<std::string> entries;
  std::string gathered;
  any_r = false;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    // Dropped before the backslash test, so a continued line that ends in CR LF still joins the
    // next.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with('#')) {
      any_r = true;
      // A comment line also discards an entry still being continued above it.
      gathered.clear();
      continue;
    }
    if (line.ends_with('\\')) {
      gathered.append(line.substr(0, line.size() - 1));
      continue;
    }
    gathered.append(line);
    if (!trim(gathered).empty()) entries.push_back(gathered);
    gathered.clear();
  }
  // Keeps an entry whose last line has no newline or ends in a backslash.
  if (!trim(gathered).empty()) entries.push_back(gathered);
  for (const std::string& e : entries)
    if (e.find(';') != std::string::npos) any_r = true;
  return entries;
}

// Fields split at unescaped ";"; "\x" stands for x, "\%" for "%%" (a literal % after expansion).
std::vector<std::string> fields_of(std::string_view entry) {
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < entry.size(); ++i) {
    char c = entry[i];
    if (c == '\\' && i + 1 < entry.size()) {
      char next = entry[++i];
      // An escaped semicolon lands here as plain text, so "a\;b;c" gives the two fields "a;b" and
      // "c".
      fields.back() += next == '%' ? "%%" : std::string(1, next);
    } else if (c == ';') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

using platform::text::ascii_lower;

bool type_matches(std::string_view type, std::string_view pattern) {
  if (type == pattern) return true;
  if (pattern.size() >= 2 && pattern.ends_with("/*")) {
    std::string_view major = pattern.substr(0, pattern.size() - 1);  // with its "/"
    return type.starts_with(major);
  }
  return false;
}

}  // namespace

bool mailcap_has_entries(std::string_view text) {
  bool any = false;
  logical_entries(text, any);
  return any;
}

std::optional<std::string> auto_view_command_in(std::string_view mailcap_text,
                                                std::string_view content_type) {
  bool any = false;
  for (const std::string& entry : logical_entries(mailcap_text, any)) {
    std::vector<std::string> fields = fields_of(entry);
    if (fields.size() < 3) continue;  // type and command, and at least the flag
    if (!type_matches(content_type, trim(fields[0]))) continue;
    // Starts after the type and command, so a command named like the flag does not count; a
    // matching entry without the flag is passed over.
    for (size_t i = 2; i < fields.size(); ++i) {
      std::string_view f = fields[i];
      if (ascii_lower(trim(f.substr(0, f.find('=')))) == "copiousoutput")
        return std::string(trim(fields[1]));
    }
  }
  return std::nullopt;
}

std::optional<std::string> auto_view_command(std::string_view content_type) {
  for (const std::string& name : mailcap_search_list()) {
    std::unique_ptr<platform::DosFile> in = platform::DosFile::open(name, "rt");
    if (!in) continue;
    std::string text, line;
    while (line.clear(), in->gets(line)) text += line;
    if (!mailcap_has_entries(text)) continue;
    return auto_view_command_in(text, content_type);
  }
  return std::nullopt;
}

}  // namespace orv
