#include "mime/content_header.h"

#include <cstdio>

#include "mime/delimiter_line.h"
#include "mime/fatal_error.h"
#include "mime/mime_text.h"
#include "mime/tarvo.h"
#include "mime/temp_files.h"

namespace mime {

namespace {

constexpr std::string_view kHeaderPrefix = "MM_HEADERS=\n";

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A line that a header block may hold: a field ("name:", the name of printable characters
// without blanks), its continuation, or a "From " envelope line. Any other line is the first
// line of the body, though no empty line came before it (RFC 5322 2.2: a field name ends in
// ":").
bool is_header_line(std::string_view line) {
  if (line.empty()) return false;
  if (is_blank(line[0]) || line.starts_with("From ")) return true;
  for (char c : line) {
    if (c == ':') return true;
    if (c < '!' || c > '~') return false;
  }
  return false;
}

// The value of the header whose name (with "\n" before and ":" after) starts at `at`,
// continuation lines included and unfolded, blanks after the colon skipped.
std::string header_value(std::string_view text, size_t at, size_t name_len) {
  std::string value;
  for (size_t i = at + name_len; i < text.size(); ++i) {
    if (text[i] == '\n') {
      if (!(i + 1 < text.size() && is_blank(text[i + 1]))) break;
      continue;  // unfolding removes the line break only
    }
    if (value.empty() && is_blank(text[i])) continue;
    value += text[i];
  }
  return value;
}

// Where the parameters begin in a type part that lacks the ";" before them, as in
// "multipart/mixed boundary=x" (a boundary folded onto the next line without its ";"); npos
// when the type part is a type alone.
size_t parameters_without_semicolon(std::string_view type) {
  size_t blank = type.find_first_of(" \t");
  if (blank == std::string_view::npos) return blank;
  size_t rest = type.find_first_not_of(" \t", blank);
  if (rest == std::string_view::npos || type.find('=', rest) == std::string_view::npos)
    return std::string_view::npos;
  return rest;
}

}  // namespace

std::string_view parse_content_parameters(Tarvo& engine, std::string_view value) {
  size_t semi = value.find(';');
  std::string_view type = value.substr(0, semi);
  std::string_view rest = semi == std::string_view::npos ? "" : value.substr(semi + 1);
  if (size_t at = parameters_without_semicolon(type); at != std::string_view::npos) {
    rest = value.substr(at);
    type = trim(type.substr(0, at));
  } else if (semi == std::string_view::npos) {
    return value;
  }

  auto take_segment = [&engine](std::string_view segment) {
    if (trim(segment).empty()) return;
    size_t eq = segment.find('=');
    if (eq == std::string_view::npos) {
      std::fprintf(stderr, "Ignoring unparsable content-type parameter: '%.*s'\n",
                   static_cast<int>(segment.size()), segment.data());
      engine.header.default_boundary = trim_lower(segment);
      return;
    }
    engine.header.parameters.emplace_back(trim_lower(segment.substr(0, eq)),
                                          std::string(trim(segment.substr(eq + 1))));
  };

  bool quoted = false;
  size_t begin = 0;
  for (size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (quoted && c == '\\') {
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ';' && !quoted) {
      take_segment(rest.substr(begin, i - begin));
      begin = i + 1;
    }
  }
  if (begin <= rest.size()) take_segment(rest.substr(begin));
  return type;
}

void parse_header_block(Tarvo& engine, std::string_view block,
                        std::optional<std::string_view> default_type) {
  engine.header.text.assign(kHeaderPrefix);
  engine.header.text.append(block);
  engine.header.content_type.reset();
  engine.header.encoding_name.reset();

  static constexpr std::string_view kType = "\ncontent-type:";
  static constexpr std::string_view kEncoding = "\ncontent-transfer-encoding:";
  std::string_view text = engine.header.text;
  for (size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1)) {
    if (i + 1 < text.size() && is_blank(text[i + 1])) continue;
    std::string_view at = text.substr(i);
    if (!engine.header.content_type && starts_with_nocase(at, kType)) {
      std::string value = header_value(text, i, kType.size());
      while (!value.empty() && is_white(static_cast<unsigned char>(value.back()))) value.pop_back();
      engine.header.content_type = std::string(parse_content_parameters(engine, value));
    } else if (!engine.header.encoding_name && starts_with_nocase(at, kEncoding)) {
      engine.header.encoding_name = header_value(text, i, kEncoding.size());
    }
  }
  if (!engine.header.content_type)
    engine.header.content_type = std::string(default_type ? *default_type : "text/plain");
  engine.header.content_type = ascii_lower(*engine.header.content_type);
}

HeaderEnd read_header_block(Tarvo& engine, std::optional<std::string_view> default_type) {
  std::string block, line;
  platform::DosFile& in = *engine.position.input;
  HeaderEnd how = HeaderEnd::kEndOfInput;
  int64_t line_break = in.tell();  // of the line before, where a delimiter line would begin
  while (true) {
    int64_t line_start = in.tell();
    line.clear();
    if (!in.gets(line)) break;
    if (!engine.position.delimiters.empty() && line.compare(0, 2, "--") == 0) {
      if (auto match = match_delimiter_line(line, engine.position.delimiters)) {
        // The block runs into the next delimiter line: it ends there, with no body.
        engine.position.last_delimiter = {line_break, line_start, in.tell(), match};
        how = HeaderEnd::kDelimiter;
        break;
      }
    }
    const size_t line_end = line.ends_with("\r\n") ? 2 : line.ends_with('\n') ? 1 : 0;
    std::erase(line, '\r');  // carriage returns are dropped wherever they stand
    if (line == "\n") {
      how = HeaderEnd::kBody;
      break;
    }
    if (!is_header_line(line)) {
      // The body begins without the empty line: this line is its first.
      in.seek(line_start, SEEK_SET);
      how = HeaderEnd::kBody;
      break;
    }
    block += line;
    line_break = in.tell() - static_cast<int64_t>(line_end);
  }
  if (how == HeaderEnd::kEndOfInput && engine.position.depth() == 0 && engine.decoded_walks == 0)
    fatal_error("Could not find end of mail headers");
  // The block is parsed in memory; its scratch copy is never written, but it still takes its
  // temporary number so that the data files are named as users expect.
  temp_file_name();
  parse_header_block(engine, block, default_type);
  return how;
}

TransferEncoding transfer_encoding(Tarvo& engine) {
  engine.header.encoding = TransferEncoding::identity;
  if (engine.header.encoding_name) {
    std::string name = trim_lower(*engine.header.encoding_name);
    if (name == "base64") {
      engine.header.encoding = TransferEncoding::base64;
    } else if (name == "quoted-printable") {
      engine.header.encoding = TransferEncoding::quoted_printable;
    } else if (name != "none" && name != "8bit" && name != "7bit") {
      std::fprintf(stderr, "Ignoring unrecognized Content-Transfer-Encoding value: %s\n",
                   engine.header.encoding_name->c_str());
    }
  }
  return engine.header.encoding;
}

std::optional<std::string> content_parameter(const Tarvo& engine, std::string_view name) {
  for (auto p = engine.header.parameters.rbegin(); p != engine.header.parameters.rend(); ++p)
    if (p->first == name) return p->second;
  return std::nullopt;
}

std::string unquote_value(std::string_view value) {
  if (value.empty() || value[0] != '"') return std::string(value);
  std::string out;
  for (size_t i = 1; i < value.size(); ++i) {
    char c = value[i];
    if (c == '"') break;
    if (c == '\\' && i + 1 < value.size()) c = value[++i];
    out += c;
  }
  return out;
}

}  // namespace mime
