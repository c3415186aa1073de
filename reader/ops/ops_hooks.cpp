/*
 * Routes requests from the message operations to the front end's hooks, and supplies a fallback
 * for an unset one. The hooks sit in one global that is looked up on each call, so they can be set
 * at any time before use. Without a hook, a return address is found by reading the message's
 * header from the open folder.
 */
#include "reader/ops/ops_hooks.h"

#include "platform/win/win.h"
#include "reader/core/folder_state.h"
#include "reader/ops/message_lines.h"

namespace orv {

OpsHooks ops_hooks;

void ops_redraw_index_line(int n) {
  if (ops_hooks.redraw_index_line) ops_hooks.redraw_index_line(n);
}

int ops_ask_yes_no(std::string_view template_name, std::string_view question) {
  if (ops_hooks.ask_yes_no) return ops_hooks.ask_yes_no(template_name, question);
  namespace win = platform::win;
  // The templates carry the question as their caption; Yes is button 1 in all three.
  int r = win::DialogBox(template_name, win::GetActiveWindow());
  // DialogBox gives -1 when the dialog could not be created, which callers must see as abandon
  // rather than as a no.
  if (r == -1) return 'q';
  return r == 1 ? 'y' : 'n';
}

}  // namespace orv

namespace orv {

namespace {

// The address of a header line: what stands in <...>, else the text without comments.
std::string header_address(std::string_view rest) {
  size_t open = rest.find('<');
  std::string out;
  if (open != std::string_view::npos) {
    for (size_t i = open + 1; i < rest.size() && rest[i] != '>'; ++i)
      if (rest[i] != ' ' && rest[i] != '\t') out += rest[i];
    return out;
  }
  // Parentheses nest, so depth counts them: "user (a (b) c)" gives "user".
  int depth = 0;
  for (char c : rest) {
    if (c == '(') ++depth;
    else if (c == ')' && depth > 0) --depth;
    else if (depth == 0 && c != ' ' && c != '\t') out += c;
  }
  return out;
}

std::string address_from_header(int message_index) {
  // The index is 0-based here but folder messages count from 1.
  const MessageHeader* m = folder_state.message(message_index + 1);
  if (m == nullptr || !folder_state.mail_file) return {};
  std::string envelope, from, reply_to;
  read_message_lines(*folder_state.mail_file, m->offset, m->lines, [&](std::string_view line) {
    // The first empty line ends the header; false stops the reading there, so the body is not
    // scanned.
    if (line.empty()) return false;
    if (line.substr(0, 5) == "From ") {
      size_t end = line.find(' ', 5);
      envelope = std::string(line.substr(5, end == std::string_view::npos ? end : end - 5));
    } else if (line.substr(0, 5) == "From:") {
      from = header_address(line.substr(5));
    } else if (line.substr(0, 9) == "Reply-To:") {
      reply_to = header_address(line.substr(9));
    }
    return true;
  });
  if (!reply_to.empty()) return reply_to;
  return from.empty() ? envelope : from;
}

}  // namespace

std::string ops_return_address(int message_index) {
  std::string out;
  if (ops_hooks.get_return_address) {
    ops_hooks.get_return_address(out, message_index);
    return out;
  }
  return address_from_header(message_index);
}

}  // namespace orv
