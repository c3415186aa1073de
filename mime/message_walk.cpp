#include "mime/message_walk.h"

#include <cstdio>

#include "mime/content_header.h"
#include "mime/fatal_error.h"
#include "mime/mailcap_database.h"
#include "mime/mime_text.h"
#include "mime/temp_files.h"
#include "mime/transfer_decode.h"

namespace mime {

namespace {

// The parameters that `templ` names in "%{name}" references, as the engine has them now.
void note_parameters(const Tarvo& e, std::optional<std::string> templ, BodyPart& part) {
  if (!templ) return;
  for (size_t at = templ->find("%{"); at != std::string::npos; at = templ->find("%{", at + 2)) {
    size_t close = templ->find('}', at + 2);
    if (close == std::string::npos) return;
    std::string name = ascii_lower(std::string_view(*templ).substr(at + 2, close - at - 2));
    if (std::optional<std::string> value = content_parameter(e, name))
      part.parameters.emplace_back(name, *value);
  }
}

void add_part(Tarvo& e, const MailcapEntry& entry, int64_t start, int64_t end) {
  BodyPart part;
  part.content_type = e.content_type;
  note_parameters(e, entry.command, part);
  note_parameters(e, entry_field(entry, "out-filter"), part);
  part.start = start;
  part.end = end;
  part.encoding_code = e.encoding_code;
  part.entry = entry;
  part.mode = e.parallel ? 'P' : e.alternative ? 'A' : 'M';
  part.file_name = e.input_name ? *e.input_name : "Unknown";
  part.document_number = e.document_number;
  part.part_number = e.part_number;
  part.task = -1;
  part.header_text = std::move(e.header_text);
  e.header_text.clear();
  e.parts.push_back(std::move(part));
  ++e.part_number;
}

// The delimiter line ends the level it belongs to's current body: a closing one closes that
// level, any one closes every level inside it. The end of the input closes them all.
void take_delimiter(Tarvo& e, const DelimiterLine& line) {
  e.last_delimiter = line;
  if (!line.match) {
    if (e.depth > 0) e.incomplete = true;
    e.depth = 0;
  } else {
    e.depth = line.match->level + (line.match->closing ? 0 : 1);
  }
  e.delimiters.resize(static_cast<size_t>(e.depth));
}

bool closed_by_own_delimiter(const Tarvo& e, int level) {
  const std::optional<DelimiterMatch>& m = e.last_delimiter.match;
  return m && m->level == level && m->closing;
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

  e.delimiters.push_back("--" + b);
  const int d = ++e.depth;

  // The preamble ends at the first delimiter line. One of an enclosing multipart instead means
  // this one never had any (an empty multipart/alternative, as some clients write it).
  take_delimiter(e, find_delimiter_line(*e.input, e.delimiters));
  const std::optional<DelimiterMatch> first = e.last_delimiter.match;
  if (first && first->level == d - 1 && !first->closing) {
    const bool digest = subtype == "digest";
    while (e.depth == d) {
      e.content_type.reset();
      e.encoding_name.reset();
      HandleMessage(e, digest ? std::optional<std::string_view>("message/rfc822") : std::nullopt);
    }
    if (e.last_delimiter.match && !closed_by_own_delimiter(e, d - 1)) e.incomplete = true;
  }
  if (closed_by_own_delimiter(e, d - 1) && e.depth > 0) skip_to_boundary(e);  // the epilogue
  ++e.document_number;
  e.part_number = 1;
}

// A decoded enclosed message begins with a header field and has an empty line after its
// header block; anything else is shown as the text it decodes to.
bool holds_a_message(const std::string& file_name) {
  auto in = platform::DosFile::open(file_name, "rb");
  std::string line;
  if (!in || !in->gets(line)) return false;
  size_t colon = line.find(':');
  if (colon == 0 || colon == std::string::npos) return false;
  for (size_t i = 0; i < colon; ++i)
    if (line[i] <= ' ' || line[i] > '~') return false;
  while (true) {
    line.clear();
    if (!in->gets(line)) return false;
    std::erase(line, '\r');
    if (line == "\n") return true;
  }
}

// Decodes the body [start, end) into a new temporary file that lives as long as the program
// (the parts walked from it name it); returns its name. The input is left where it stood.
std::string decode_to_temp_file(Tarvo& e, int64_t start, int64_t end) {
  const int64_t here = e.input->tell();
  std::string name;
  std::unique_ptr<platform::DosFile> out = temp_names().create(std::nullopt, name);
  if (!out) fatal_error("Can't create temporary file");
  remove_at_exit(name);
  e.input->seek(start, SEEK_SET);
  decode_body(*e.input, *out, e.encoding_code, end < 0 ? -1 : end - start);
  bool failed = out->error();
  if (!out->close() || failed) fatal_error("Can't write temporary file");
  e.input->seek(here, SEEK_SET);
  return name;
}

// Walks the message in `file_name` on its own, as if it were the whole input, then goes back
// to the input and the open multiparts as they were.
void walk_decoded_message(Tarvo& e, const std::string& file_name) {
  std::unique_ptr<platform::DosFile> outer = std::move(e.input);
  std::optional<std::string> outer_name = std::move(e.input_name);
  std::vector<std::string> outer_delimiters = std::move(e.delimiters);
  const int outer_depth = e.depth;
  const DelimiterLine outer_last = e.last_delimiter;
  if (!e.open_input(file_name)) fatal_error("Can't create temporary file");
  e.delimiters.clear();
  e.depth = 0;
  ++e.decoded_walks;
  e.content_type.reset();
  e.encoding_name.reset();
  HandleMessage(e, std::nullopt);
  --e.decoded_walks;
  e.input = std::move(outer);
  e.input_name = std::move(outer_name);
  e.delimiters = std::move(outer_delimiters);
  e.depth = outer_depth;
  e.last_delimiter = outer_last;
}

// A message/rfc822 body in base64 or quoted-printable (some forwarders send them so): walked
// from its decoded copy, or listed as the text it decodes to when it holds no message.
void walk_encoded_message(Tarvo& e) {
  const int64_t start = e.input->tell();
  const int64_t end = skip_to_boundary(e);
  std::string decoded = decode_to_temp_file(e, start, end);
  if (holds_a_message(decoded)) {
    walk_decoded_message(e, decoded);
  } else if (const MailcapEntry* text = e.mailcap->find_entry_for_type("text/plain")) {
    add_part(e, *text, start, end);
  }
}

}  // namespace

bool match_boundary(std::string_view line, Tarvo& e) {
  std::optional<DelimiterMatch> match = match_delimiter_line(line, e.delimiters);
  if (!match) return false;
  DelimiterLine found;
  found.match = match;
  take_delimiter(e, found);
  return true;
}

int64_t skip_to_boundary(Tarvo& e) {
  if (e.depth == 0) {
    // Nothing ends the body but the end of the file.
    e.input->seek(0, SEEK_END);
    return -1;
  }
  take_delimiter(e, find_delimiter_line(*e.input, e.delimiters));
  return e.last_delimiter.line_break;
}

std::vector<BodyPart>& HandleMessage(Tarvo& e, std::optional<std::string_view> default_type) {
  if (++e.nesting > kMaxNesting) fatal_error("Message nested too deeply");
  const int64_t p0 = e.input->tell();
  const HeaderEnd header_end = read_header_block(e, default_type);
  if (header_end != HeaderEnd::kBody) {
    // Cut short by a delimiter line (the body is empty) or by the end of the input.
    DelimiterLine line = e.last_delimiter;
    if (header_end == HeaderEnd::kEndOfInput) line = DelimiterLine{};
    take_delimiter(e, line);
  }
  if (header_end == HeaderEnd::kEndOfInput) {
    e.incomplete = true;
    --e.nesting;
    return e.parts;
  }
  const bool has_body = header_end == HeaderEnd::kBody;
  transfer_encoding(e);

  // A part from the body (or, for the text fallback, from its own header block) to the line
  // break before the delimiter line that ends it.
  auto add_leaf = [&e, has_body](const MailcapEntry& entry, std::optional<int64_t> from) {
    int64_t start = has_body ? e.input->tell() : e.last_delimiter.line_break;
    int64_t end = has_body ? skip_to_boundary(e) : start;
    add_part(e, entry, from ? *from : start, end);
  };

  const std::string type = *e.content_type;
  if (const MailcapEntry* entry = e.mailcap->find_entry_for_type(type)) {
    add_leaf(*entry, std::nullopt);
  } else if (type == "message" || type == "message/rfc822") {
    if (has_body && e.encoding_code != 0) {
      walk_encoded_message(e);
    } else if (has_body) {
      e.content_type.reset();
      e.encoding_name.reset();
      HandleMessage(e, std::nullopt);
    }
  } else if (starts_with_nocase(type, "multipart")) {
    if (has_body) walk_multipart(e, type);
  } else {
    e.content_type = "text/plain";
    if (const MailcapEntry* text = e.mailcap->find_entry_for_type("text/plain"))
      add_leaf(*text, p0);
    else if (has_body)
      skip_to_boundary(e);  // nothing can show it; its body must not be read as headers
  }
  --e.nesting;
  return e.parts;
}

}  // namespace mime
