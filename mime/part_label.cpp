/*
 * Builds the one-line label of a body part from its stored header text and the size of its decoded
 * data. label_of finds fields with header_value, gets the file name through part_name and
 * decoded_parameter, and decodes the whole body into a null device just to count its bytes.
 * label_text then fits the result to a width, shortening only the name.
 */
#include "mime/part_label.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "common/charset.h"
#include "common/encoded_words.h"
#include "mime/transfer_decode.h"
#include "platform/fs/dos_file.h"
#include "platform/text/ascii_case.h"
#include "platform/text/utf8.h"

namespace mime {

namespace {

using platform::text::ascii_lower;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

struct Parameter {
  std::string name;   // lower case, as written (with any "*0*" suffix)
  std::string value;  // unquoted
  bool quoted = false;
};

// The parameters after the first ";" of a header value (RFC 2045 5.1), quotes honoured.
std::vector<Parameter> parameters_of(std::string_view value) {
  std::vector<Parameter> out;
  size_t i = value.find(';');
  if (i == std::string_view::npos) return out;
  ++i;
  while (i < value.size()) {
    size_t start = i;
    while (i < value.size() && value[i] != '=' && value[i] != ';') ++i;
    std::string_view key = trim(value.substr(start, i - start));
    // A piece without "=" is dropped: "attachment; x; name=a" yields name=a alone.
    if (i >= value.size() || value[i] == ';') {
      ++i;
      continue;
    }
    ++i;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
    Parameter p;
    p.name = ascii_lower(key);
    // Inside quotes ";" is data, and a backslash is dropped while the character after it is kept,
    // so an escaped quote does not end the value. Without a closing quote the value runs to the
    // end of the header; text between a closing quote and the next ";" is ignored.
    if (i < value.size() && value[i] == '"') {
      p.quoted = true;
      for (++i; i < value.size() && value[i] != '"'; ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        p.value += value[i];
      }
      while (i < value.size() && value[i] != ';') ++i;
    } else {
      size_t s = i;
      while (i < value.size() && value[i] != ';') ++i;
      p.value.assign(trim(value.substr(s, i - s)));
    }
    ++i;
    out.push_back(std::move(p));
  }
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = ascii_lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "%E4" becomes the byte 14 * 16 + 4 = 228. A "%" without two hex digits after it stays as text.
std::string percent_decoded(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    int hi = 0, lo = 0;
    if (s[i] == '%' && i + 2 < s.size() && (hi = hex_value(s[i + 1])) >= 0 &&
        (lo = hex_value(s[i + 2])) >= 0) {
      out += char(hi * 16 + lo);
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// With no charset named, the bytes are taken as UTF-8.
std::string as_utf8(std::string_view charset, const std::string& bytes) {
  if (charset.empty() || orv::charset_is_utf8(charset)) return orv::valid_utf8(bytes);
  return orv::charset_to_utf8(charset, bytes);
}

}  // namespace

// An extended "name*" wins over numbered sections, and those win over the plain form. Of
// duplicates the first in the header counts. Sections that do not start at 0 are ignored in favour
// of the plain value.
std::string decoded_parameter(std::string_view header_value, std::string_view name) {
  std::vector<Parameter> params = parameters_of(header_value);
  const std::string key = ascii_lower(name);
  // RFC 2231: "name*" (charset'language'value), or sections "name*0", "name*1*", ...
  std::map<int, const Parameter*> sections;
  const Parameter* plain = nullptr;
  const Parameter* extended = nullptr;
  for (const Parameter& p : params) {
    if (p.name == key) {
      if (!plain) plain = &p;
    } else if (p.name == key + "*") {
      if (!extended) extended = &p;
    } else if (p.name.starts_with(key + "*")) {
      std::string_view rest = std::string_view(p.name).substr(key.size() + 1);
      if (rest.ends_with('*')) rest.remove_suffix(1);
      // At most three digits get through, which keeps std::stoi from throwing on junk or overflow.
      if (rest.empty() || rest.size() > 3 || rest.find_first_not_of("0123456789") != rest.npos)
        continue;
      sections.emplace(std::stoi(std::string(rest)), &p);
    }
  }
  // "utf-8'en'a%20b" sets the charset to utf-8, drops the language and returns "a%20b". With fewer
  // than two quotes the whole value comes back and charset_r stays untouched.
  auto charset_split = [](std::string_view v, std::string& charset_r) {
    size_t q1 = v.find('\'');
    size_t q2 = q1 == v.npos ? v.npos : v.find('\'', q1 + 1);
    if (q2 == v.npos) return v;
    charset_r.assign(v.substr(0, q1));
    return v.substr(q2 + 1);
  };
  if (extended) {
    std::string charset;
    std::string_view v = charset_split(extended->value, charset);
    return as_utf8(charset, percent_decoded(v));
  }
  if (!sections.empty() && sections.begin()->first == 0) {
    std::string charset, bytes;
    int expected = 0;
    // The map yields sections by number, whatever their order in the header. The bytes are joined
    // before any charset conversion, so a multibyte character split between two sections survives.
    for (const auto& [number, p] : sections) {
      if (number != expected++) break;  // a gap ends the value
      bool encoded = p->name.ends_with('*');
      std::string_view v = p->value;
      if (number == 0 && encoded) v = charset_split(v, charset);
      bytes += encoded ? percent_decoded(v) : std::string(v);
    }
    return as_utf8(charset, bytes);
  }
  if (!plain) return "";
  // Against RFC 2047 5 but everywhere: encoded words inside a quoted name.
  std::string value =
      orv::has_encoded_words(plain->value) ? orv::decode_encoded_words(plain->value) : plain->value;
  return platform::text::is_valid_utf8(value) ? value : orv::valid_utf8(value);
}

// Unfolds the field: a continuation line is appended with its leading blank but without the line
// break, so "text/plain;" followed by " name=a" gives "text/plain; name=a". Empty when the field
// is absent.
std::string header_value(std::string_view header_text, std::string_view name) {
  std::string out;
  bool in_field = false;
  std::string key = ascii_lower(name) + ":";
  while (!header_text.empty()) {
    size_t nl = header_text.find('\n');
    std::string_view line = header_text.substr(0, nl);
    header_text.remove_prefix(nl == std::string_view::npos ? header_text.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with(' ') || line.starts_with('\t')) {
      if (in_field) out.append(line);
      continue;
    }
    if (in_field) break;  // the first such header counts
    if (line.size() >= key.size() && ascii_lower(line.substr(0, key.size())) == key) {
      in_field = true;
      out.assign(trim(line.substr(key.size())));
    }
  }
  return out;
}

std::string part_name(const BodyPart& part) {
  std::string name =
      decoded_parameter(header_value(part.header_text, "content-disposition"), "filename");
  if (name.empty())
    name = decoded_parameter(header_value(part.header_text, "content-type"), "name");
  return name;
}

PartLabel label_of(const BodyPart& part) {
  PartLabel label;
  std::string content_type = header_value(part.header_text, "content-type");
  label.name = part_name(part);
  label.type = ascii_lower(trim(std::string_view(content_type).substr(0, content_type.find(';'))));
  // Falls back to the type recorded during the walk when the header block names none.
  if (label.type.empty()) label.type = part.content_type.value_or("text/plain");
  label.encoding = ascii_lower(trim(header_value(part.header_text, "content-transfer-encoding")));
  if (label.encoding.empty()) label.encoding = "7bit";

  std::unique_ptr<platform::DosFile> in = platform::DosFile::open(part.file_name, "rb");
  std::unique_ptr<platform::DosFile> sink = platform::DosFile::open("/dev/null", "wb");
  // The size keeps its initial value when either file cannot be opened or the seek fails.
  if (in && sink && in->seek(part.start, SEEK_SET)) {
    int64_t budget = part.end < 0 ? -1 : std::max<int64_t>(0, part.end - part.start);
    label.size = decode_body(*in, *sink, part.encoding, budget);
  }
  return label;
}

// The limits sit where one decimal would round up to 10.0: 10188 bytes give "9.9K", 10189 give
// "10K". Sizes under 103 bytes, zero included, show as "0.1K", and a negative size as "?".
std::string pretty_size(int64_t n) {
  char buf[32];
  if (n < 0) return "?";
  if (n < 103)
    std::snprintf(buf, sizeof buf, "0.1K");
  else if (n < 10189)
    std::snprintf(buf, sizeof buf, "%.1fK", double(n) / 1024.0);
  else if (n < 1023949)
    std::snprintf(buf, sizeof buf, "%dK", int((double(n) / 1024.0) + 0.5));
  else if (n < 10433332)
    std::snprintf(buf, sizeof buf, "%.1fM", double(n) / 1048576.0);
  else
    std::snprintf(buf, sizeof buf, "%dM", int((double(n) / 1048576.0) + 0.5));
  return buf;
}

std::string label_text(const PartLabel& label, int width) {
  std::string bracket =
      "[" + label.type + ", " + label.encoding + ", " + pretty_size(label.size) + "]";
  if (label.name.empty()) return bracket;
  // A name shows no control characters (a terminal would act on them).
  std::string name;
  for (char c : label.name) name += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  // The 1 is the blank between name and bracket. With width 40 and a 24-column bracket, room is
  // 15: tail 7, head 7 and one column for "~". Below 5 columns the name is left whole and the
  // label exceeds the width.
  int room = width - platform::text::text_width(bracket) - 1;
  if (platform::text::text_width(name) > room && room >= 5) {
    // Keep the end (the extension shows what the file is) and as much of the start as fits.
    int tail = room / 2, head = room - tail - 1;
    std::string start = name.substr(0, platform::text::prefix_fitting(name, head));
    size_t cut = name.size();
    int got = 0;
    while (cut > 0) {
      // Steps back over UTF-8 continuation bytes (10xxxxxx) so that the cut never splits a
      // character. Widths are in columns, so a wide character that would overrun the tail is left
      // out.
      size_t prev = cut - 1;
      while (prev > 0 && (static_cast<unsigned char>(name[prev]) & 0xC0) == 0x80) --prev;
      int w = platform::text::text_width(std::string_view(name).substr(prev, cut - prev));
      if (got + w > tail) break;
      got += w;
      cut = prev;
    }
    name = start + "~" + name.substr(cut);
  }
  return name + " " + bracket;
}

}  // namespace mime
