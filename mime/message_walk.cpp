#include "mime/message_walk.h"

#include <cstdio>

#include "mime/content_header.h"
#include "mime/fatal_error.h"
#include "mime/mailcap_database.h"
#include "mime/mime_text.h"
#include "mime/text_line.h"

namespace mime {

namespace {

void make_body_part(Tarvo& e, const MailcapEntry& entry, std::optional<int64_t> start) {
  BodyPart part;
  part.start = start ? *start : e.input->tell();
  part.encoding_code = e.encoding_code;
  part.entry = entry;
  part.mode = e.parallel ? 'P' : e.alternative ? 'A' : 'M';
  part.file_name = e.input_name ? *e.input_name : "Unknown";
  part.document_number = e.document_number;
  part.part_number = e.part_number;
  part.task = -1;
  part.header_text = std::move(e.header_text);
  e.header_text.clear();
  part.end = skip_to_boundary(e);
  e.parts.push_back(std::move(part));
  ++e.part_number;
}

void walk_multipart(Tarvo& e, const std::string& content_type) {
  std::optional<std::string> boundary = content_parameter(e, "boundary");
  std::string b = boundary ? *boundary : e.default_boundary;
  if (!b.empty() && b[0] == '"') b = unquote_value(b);

  size_t slash = content_type.find('/');
  std::string subtype =
      slash == std::string::npos ? "mixed" : trim_lower(content_type.substr(slash + 1));
  e.parallel = subtype == "parallel";
  e.alternative = subtype == "alternative";

  std::string delimiter = "--" + b;
  e.delimiters.resize(e.depth);
  e.delimiters.push_back(delimiter);
  ++e.depth;

  std::string line;
  while (read_text_line(line, 256, *e.input))
    if (line.compare(0, delimiter.size(), delimiter) == 0) break;

  const int d = e.depth;
  const bool digest = subtype == "digest";
  while (e.depth == d) {
    e.content_type.reset();
    e.encoding_name.reset();
    HandleMessage(e, digest ? std::optional<std::string_view>("message/rfc822") : std::nullopt);
  }
  if (e.depth > 0) skip_to_boundary(e);
  ++e.document_number;
  e.part_number = 1;
}

// "--" and the line end; RFC 2046 allows transport padding (blanks) after a closing delimiter.
bool is_closing(std::string_view rest) {
  if (rest.substr(0, 2) != "--") return false;
  rest.remove_prefix(2);
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  return rest.empty() || rest == "\n" || rest == "\r\n";
}

}  // namespace

bool match_boundary(std::string_view line, Tarvo& e) {
  for (int i = 0; i < e.depth && i < static_cast<int>(e.delimiters.size()); ++i) {
    const std::string& d = e.delimiters[i];
    if (line.compare(0, d.size(), d) != 0) continue;
    if (is_closing(line.substr(d.size()))) e.depth = i;
    return true;
  }
  return false;
}

int64_t skip_to_boundary(Tarvo& e) {
  platform::DosFile& in = *e.input;
  if (e.depth == 0) {
    // Nothing ends the body but the end of the file.
    in.seek(0, SEEK_END);
    return -1;
  }
  std::string line;
  while (true) {
    int64_t pos = in.tell();
    if (!read_text_line(line, 1000, in)) return pos;
    if (line.size() >= 2 && line[0] == '-' && line[1] == '-' && match_boundary(line, e)) {
      e.delimiters.resize(e.depth);
      return pos;
    }
  }
}

std::vector<BodyPart>& HandleMessage(Tarvo& e, std::optional<std::string_view> default_type) {
  if (++e.nesting > kMaxNesting) fatal_error("Message nested too deeply");
  const int64_t p0 = e.input->tell();
  read_header_block(e, default_type);
  transfer_encoding(e);

  const std::string type = *e.content_type;
  if (const MailcapEntry* entry = e.mailcap->find_entry_for_type(type)) {
    make_body_part(e, *entry, std::nullopt);
  } else if (type == "message" || type == "message/rfc822") {
    e.content_type.reset();
    e.encoding_name.reset();
    HandleMessage(e, std::nullopt);
  } else if (starts_with_nocase(type, "multipart")) {
    walk_multipart(e, type);
  } else {
    e.content_type = "text/plain";
    if (const MailcapEntry* text = e.mailcap->find_entry_for_type("text/plain"))
      make_body_part(e, *text, p0);
    else
      skip_to_boundary(e);  // nothing can show it; its body must not be read as headers
  }
  --e.nesting;
  return e.parts;
}

}  // namespace mime
