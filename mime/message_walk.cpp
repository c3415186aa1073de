#include "mime/message_walk.h"

#include <cstdio>
#include <utility>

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
  part.content_type = e.header.content_type;
  note_parameters(e, entry.command, part);
  note_parameters(e, entry_field(entry, "out-filter"), part);
  part.start = start;
  part.end = end;
  part.encoding = e.header.encoding;
  part.entry = entry;
  part.mode = e.place.parallel ? 'P' : e.place.alternative ? 'A' : 'M';
  part.file_name = e.position.input_name ? *e.position.input_name : "Unknown";
  part.document_number = e.place.document_number;
  part.part_number = e.place.part_number;
  part.task = -1;
  part.header_text = std::move(e.header.text);
  e.header.text.clear();
  e.parts.push_back(std::move(part));
  ++e.place.part_number;
}

// The delimiter line ends the level it belongs to's current body: a closing one closes that
// level, any one closes every level inside it. The end of the input closes them all.
void take_delimiter(Tarvo& e, const DelimiterLine& line) {
  WalkPosition& at = e.position;
  at.last_delimiter = line;
  size_t open = 0;
  if (!line.match) {
    if (at.depth() > 0) e.incomplete = true;
  } else {
    open = static_cast<size_t>(line.match->level) + (line.match->closing ? 0 : 1);
  }
  at.delimiters.resize(open);
}

bool closed_by_own_delimiter(const Tarvo& e, int level) {
  const std::optional<DelimiterMatch>& m = e.position.last_delimiter.match;
  return m && m->level == level && m->closing;
}

void walk_multipart(Tarvo& e, const std::string& content_type) {
  std::optional<std::string> boundary = content_parameter(e, "boundary");
  std::string b = boundary ? *boundary : e.header.default_boundary;
  if (!b.empty() && b[0] == '"') b = unquote_value(b);

  size_t slash = content_type.find('/');
  std::string subtype =
      slash == std::string::npos ? "mixed" : trim_lower(content_type.substr(slash + 1));
  e.place.parallel = subtype == "parallel";
  e.place.alternative = subtype == "alternative";

  e.position.delimiters.push_back("--" + b);
  const int d = e.position.depth();

  // The preamble ends at the first delimiter line. One of an enclosing multipart instead means
  // this one never had any (an empty multipart/alternative, as some clients write it).
  take_delimiter(e, find_delimiter_line(*e.position.input, e.position.delimiters));
  const std::optional<DelimiterMatch> first = e.position.last_delimiter.match;
  if (first && first->level == d - 1 && !first->closing) {
    const bool digest = subtype == "digest";
    while (e.position.depth() == d) {
      e.header.content_type.reset();
      e.header.encoding_name.reset();
      walk_message(e, digest ? std::optional<std::string_view>("message/rfc822") : std::nullopt);
    }
    if (e.position.last_delimiter.match && !closed_by_own_delimiter(e, d - 1)) e.incomplete = true;
  }
  if (closed_by_own_delimiter(e, d - 1) && e.position.depth() > 0)
    skip_to_boundary(e);  // the epilogue
  ++e.place.document_number;
  e.place.part_number = 1;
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
  const int64_t here = e.position.input->tell();
  std::string name;
  std::unique_ptr<platform::DosFile> out = temp_names().create(std::nullopt, name);
  if (!out) fatal_error("Can't create temporary file");
  remove_at_exit(name);
  e.position.input->seek(start, SEEK_SET);
  decode_body(*e.position.input, *out, e.header.encoding, end < 0 ? -1 : end - start);
  bool failed = out->error();
  if (!out->close() || failed) fatal_error("Can't write temporary file");
  e.position.input->seek(here, SEEK_SET);
  return name;
}

// Walks the message in `file_name` on its own, as if it were the whole input, then goes back
// to the input and the open multiparts as they were.
void walk_decoded_message(Tarvo& e, const std::string& file_name) {
  WalkPosition outer = std::exchange(e.position, WalkPosition{});
  if (!e.open_input(file_name)) fatal_error("Can't create temporary file");
  ++e.decoded_walks;
  e.header.content_type.reset();
  e.header.encoding_name.reset();
  walk_message(e, std::nullopt);
  --e.decoded_walks;
  e.position = std::move(outer);
}

// A message/rfc822 body in base64 or quoted-printable (some forwarders send them so): walked
// from its decoded copy, or listed as the text it decodes to when it holds no message.
void walk_encoded_message(Tarvo& e) {
  const int64_t start = e.position.input->tell();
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
  std::optional<DelimiterMatch> match = match_delimiter_line(line, e.position.delimiters);
  if (!match) return false;
  DelimiterLine found;
  found.match = match;
  take_delimiter(e, found);
  return true;
}

int64_t skip_to_boundary(Tarvo& e) {
  if (e.position.depth() == 0) {
    // Nothing ends the body but the end of the file.
    e.position.input->seek(0, SEEK_END);
    return -1;
  }
  take_delimiter(e, find_delimiter_line(*e.position.input, e.position.delimiters));
  return e.position.last_delimiter.line_break;
}

std::vector<BodyPart>& walk_message(Tarvo& e, std::optional<std::string_view> default_type) {
  if (++e.nesting > kMaxNesting) fatal_error("Message nested too deeply");
  const int64_t p0 = e.position.input->tell();
  const HeaderEnd header_end = read_header_block(e, default_type);
  if (header_end != HeaderEnd::kBody) {
    // Cut short by a delimiter line (the body is empty) or by the end of the input.
    DelimiterLine line = e.position.last_delimiter;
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
    int64_t start = has_body ? e.position.input->tell() : e.position.last_delimiter.line_break;
    int64_t end = has_body ? skip_to_boundary(e) : start;
    add_part(e, entry, from ? *from : start, end);
  };

  const std::string type = *e.header.content_type;
  if (const MailcapEntry* entry = e.mailcap->find_entry_for_type(type)) {
    add_leaf(*entry, std::nullopt);
  } else if (type == "message" || type == "message/rfc822") {
    if (has_body && e.header.encoding != TransferEncoding::identity) {
      walk_encoded_message(e);
    } else if (has_body) {
      e.header.content_type.reset();
      e.header.encoding_name.reset();
      walk_message(e, std::nullopt);
    }
  } else if (starts_with_nocase(type, "multipart")) {
    if (has_body) walk_multipart(e, type);
  } else {
    e.header.content_type = "text/plain";
    if (const MailcapEntry* text = e.mailcap->find_entry_for_type("text/plain"))
      add_leaf(*text, p0);
    else if (has_body)
      skip_to_boundary(e);  // nothing can show it; its body must not be read as headers
  }
  --e.nesting;
  return e.parts;
}

}  // namespace mime
