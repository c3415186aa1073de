#include "mime/composer/media_type.h"

#include <magic.h>

#include <cctype>

#include "platform/fs/dos_file.h"
#include "platform/text/ascii_case.h"

namespace mime::composer {

namespace {

using platform::text::ascii_lower;

// The part of a name after its last '.', lower-cased; empty when it has none.
std::string extension_of(std::string_view file_name) {
  // The directory is cut off first, so the dot in "notes.d/readme" is not taken for an extension.
  size_t slash = file_name.find_last_of("/\\");
  std::string_view base = slash == std::string_view::npos ? file_name : file_name.substr(slash + 1);
  size_t dot = base.rfind('.');
  // A leading or a final dot gives no extension: ".profile" and "name." both yield empty, while
  // "a.tar.gz" yields "gz".
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == base.size()) return {};
  return ascii_lower(base.substr(dot + 1));
}

// The kind of a type: "application" of "application/*", empty for "*" and "*/*".
std::string kind_of(std::string_view type) {
  std::string kind = ascii_lower(type.substr(0, type.find('/')));
  return kind == "*" ? std::string() : kind;
}

bool within_kind(std::string_view type, std::string_view kind) {
  return kind.empty() || ascii_lower(type.substr(0, type.find('/'))) == kind;
}

}  // namespace

bool is_wildcard_type(std::string_view type) {
  size_t slash = type.find('/');
  if (slash == std::string_view::npos) return true;
  std::string_view subtype = type.substr(slash + 1);
  while (!subtype.empty() && (subtype.back() == ' ' || subtype.back() == '\t'))
    subtype.remove_suffix(1);
  return subtype.empty() || subtype == "*";
}

std::string type_from_name(std::string_view file_name, const std::string& table_path) {
  std::string extension = extension_of(file_name);
  if (extension.empty()) return {};
  auto table = platform::DosFile::open(table_path, "r");
  if (!table) return {};
  // Lines "type ext ext ...": the first line naming the extension wins.
  std::string line;
  while (line.clear(), table->gets(line)) {
    if (line.empty() || line[0] == '#') continue;
    std::string type;
    size_t pos = 0;
    bool first = true;
    while (pos < line.size()) {
      size_t start = line.find_first_not_of(" \t\r\n", pos);
      if (start == std::string::npos) break;
      size_t end = line.find_first_of(" \t\r\n", start);
      if (end == std::string::npos) end = line.size();
      std::string word = line.substr(start, end - start);
      // The first word of a line is its type; only the words after it are compared with the
      // extension.
      if (first) {
        type = word;
        first = false;
      } else if (ascii_lower(word) == extension) {
        return ascii_lower(type);
      }
      pos = end;
    }
  }
  return {};
}

std::string type_from_content(const std::string& native_path) {
  magic_t cookie = magic_open(MAGIC_MIME_TYPE | MAGIC_SYMLINK);
  if (cookie == nullptr) return {};
  std::string type;
  // A null path loads libmagic's default database; if that fails the type stays empty.
  if (magic_load(cookie, nullptr) == 0) {
    const char* found = magic_file(cookie, native_path.c_str());
    if (found != nullptr && std::string_view(found).find('/') != std::string_view::npos)
      type = found;
  }
  // The result string belongs to the cookie, so it has been copied into type before this point.
  magic_close(cookie);
  return type;
}

std::string resolved_type(std::string_view entry_type, std::string_view file_name,
                          const std::string& native_path, const std::string& table_path) {
  if (!is_wildcard_type(entry_type)) return std::string(entry_type);
  std::string kind = kind_of(entry_type);
  std::string type = type_from_name(file_name, table_path);
  if (!type.empty() && within_kind(type, kind)) return type;
  type = type_from_content(native_path);
  // libmagic's answer for what it does not know says nothing a receiver can use.
  if (!type.empty() && type != "application/octet-stream" && within_kind(type, kind)) return type;
  return kind == "text" ? "text/plain" : "application/octet-stream";
}

}  // namespace mime::composer
