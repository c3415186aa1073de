#include "mime/content_header.h"

#include <cstdio>

#include "mime/fatal_error.h"
#include "mime/mime_text.h"
#include "mime/tarvo.h"
#include "mime/temp_files.h"

namespace mime {

namespace {

constexpr std::string_view kHeaderPrefix = "MM_HEADERS=\n";

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The value of the header whose name (with "\n" before and ":" after) starts at `at`:
// blanks after the colon skipped, continuation lines included.
std::string_view header_value(std::string_view text, size_t at, size_t name_len) {
  size_t b = at + name_len;
  while (b < text.size() && is_blank(text[b])) ++b;
  size_t e = b;
  while (e < text.size()) {
    if (text[e] == '\n' && !(e + 1 < text.size() && is_blank(text[e + 1]))) break;
    ++e;
  }
  return text.substr(b, e - b);
}

}  // namespace

std::string_view parse_content_parameters(Tarvo& engine, std::string_view value) {
  size_t semi = value.find(';');
  if (semi == std::string_view::npos) return value;
  std::string_view type = value.substr(0, semi);
  std::string_view rest = value.substr(semi + 1);

  auto take_segment = [&engine](std::string_view segment) {
    if (trim(segment).empty()) return;
    size_t eq = segment.find('=');
    if (eq == std::string_view::npos) {
      std::fprintf(stderr, "Ignoring unparsable content-type parameter: '%.*s'\n",
                   static_cast<int>(segment.size()), segment.data());
      engine.default_boundary = trim_lower(segment);
      return;
    }
    engine.parameters.emplace_back(trim_lower(segment.substr(0, eq)),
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
  engine.header_text.assign(kHeaderPrefix);
  engine.header_text.append(block);
  engine.content_type.reset();
  engine.encoding_name.reset();

  static constexpr std::string_view kType = "\ncontent-type:";
  static constexpr std::string_view kEncoding = "\ncontent-transfer-encoding:";
  std::string_view text = engine.header_text;
  for (size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1)) {
    if (i + 1 < text.size() && is_blank(text[i + 1])) continue;
    std::string_view at = text.substr(i);
    if (!engine.content_type && starts_with_nocase(at, kType)) {
      std::string_view value = header_value(text, i, kType.size());
      while (!value.empty() && is_white(static_cast<unsigned char>(value.back())))
        value.remove_suffix(1);
      engine.content_type = std::string(parse_content_parameters(engine, value));
    } else if (!engine.encoding_name && starts_with_nocase(at, kEncoding)) {
      engine.encoding_name = std::string(header_value(text, i, kEncoding.size()));
    }
  }
  if (!engine.content_type)
    engine.content_type = std::string(default_type ? *default_type : "text/plain");
  engine.content_type = lower_text(*engine.content_type);
}

void read_header_block(Tarvo& engine, std::optional<std::string_view> default_type) {
  std::string block;
  int prev = '\n';
  platform::DosFile& in = *engine.input;
  while (true) {
    int c = in.getc();
    if (c < 0) fatal_error("Could not find end of mail headers");
    if (c == '\r') continue;
    if (c == '\n' && prev == '\n') break;
    block.push_back(static_cast<char>(c));
    prev = c;
  }
  // The block is parsed in memory; its scratch copy is never written, but it still takes its
  // temporary number so that the data files are named as users expect.
  temp_file_name();
  parse_header_block(engine, block, default_type);
}

int transfer_encoding(Tarvo& engine) {
  engine.encoding_code = 0;
  if (engine.encoding_name) {
    std::string name = trim_lower(*engine.encoding_name);
    if (name == "base64") {
      engine.encoding_code = 1;
    } else if (name == "quoted-printable") {
      engine.encoding_code = 2;
    } else if (name != "none" && name != "8bit" && name != "7bit") {
      std::fprintf(stderr, "Ignoring unrecognized Content-Transfer-Encoding value: %s\n",
                   engine.encoding_name->c_str());
    }
  }
  return engine.encoding_code;
}

std::optional<std::string> content_parameter(const Tarvo& engine, std::string_view name) {
  for (auto p = engine.parameters.rbegin(); p != engine.parameters.rend(); ++p)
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
