// A header block through the content-header parser, then mailcap command templates expanded
// with what it found: whatever a message puts in its parameters, the quoting of the command
// line after expansion stands where the template's own quoting stands, so a value never opens
// or closes a quote. The text after the block's empty line is one more template.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mime/command_template.h"
#include "mime/content_header.h"
#include "mime/mailcap_database.h"
#include "mime/shell_quote.h"
#include "mime/tarvo.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using Context = mime::ShellQuoteState::Context;

// The template's quoting at its end, with every code standing for one plain character.
Context template_context(std::string_view templ) {
  mime::ShellQuoteState state;
  for (size_t i = 0; i < templ.size(); ++i) {
    if (templ[i] != '%') {
      state.track(templ[i]);
      continue;
    }
    if (++i >= templ.size()) break;
    char code = templ[i];
    if (code == '%') {
      state.track('%');
    } else if (code == 's' || code == 't') {
      state.track('x');
    } else if (code == '{') {
      size_t close = templ.find('}', i + 1);
      if (close == std::string_view::npos) continue;  // copying goes on after the "{"
      state.track('x');
      i = close;
    }
  }
  return state.context();
}

Context line_context(std::string_view line) {
  mime::ShellQuoteState state;
  for (char c : line) state.track(c);
  return state.context();
}

void expand(std::string_view templ, mime::Tarvo& engine) {
  mime::ExpandedCommand c = mime::expand_command(templ, "/tmp/a b'c\"$(x)", engine);
  if (line_context(c.line) != template_context(templ))
    orv_fuzz::fail("a substituted value changed the quoting: " + std::string(templ) + " -> " +
                   c.line);
  mime::ExpandedCommand f = mime::expand_filter_command(templ, "raw", "data", engine);
  ORV_FUZZ_CHECK(line_context(f.line) == template_context(templ),
                 "a filter value changed the quoting");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string block, tail;
  size_t end = text.find("\n\n");
  block = text.substr(0, end);
  if (end != std::string::npos) tail = text.substr(end + 2);
  std::string no_cr;
  for (char c : block)
    if (c != '\r') no_cr += c;

  mime::MailcapDatabase db;
  mime::Tarvo engine(&db);
  mime::parse_header_block(engine, no_cr, std::nullopt);
  mime::transfer_encoding(engine);
  ORV_FUZZ_CHECK(engine.header.content_type.has_value(), "no content type after a header block");
  ORV_FUZZ_CHECK(engine.header.encoding == mime::TransferEncoding::identity ||
                     engine.header.encoding_name.has_value(),
                 "an encoding without an encoding name");

  std::vector<std::string> names = {"none"};
  for (const auto& [name, value] : engine.header.parameters) {
    names.push_back(name);
    mime::unquote_value(value);
  }
  for (const std::string& name : names) {
    std::string ref = "%{" + name + "}";
    for (const std::string& templ : {"v " + ref, "v '" + ref + "'", "v \"" + ref + "\"",
                                     "v \\" + ref, "v \"\\" + ref + "\"", "v %s '%t' " + ref})
      expand(templ, engine);
  }
  expand(tail.substr(0, tail.find('\n')), engine);
  return 0;
}
