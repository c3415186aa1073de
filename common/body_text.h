#pragma once
// The text of a message body for display: its transfer encoding undone and its character set
// turned into UTF-8, fed raw line by line as the body is read and handed back in lines.
//
//   BodyText body(content_type_value, transfer_encoding_value);
//   if (body.changes_text()) ... body.line(raw, lines_r) ... body.finish(lines_r);
//
// Only text/plain (or a body without a type, which is text/plain) is decoded; for any other
// type changes_text() is false and the caller shows the lines as they are.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/charset.h"
#include "common/transfer_text.h"

namespace orv {

// A parameter of a header value such as "text/plain; charset=\"iso-8859-1\"", without quotes;
// empty when absent. The name is case-blind.
std::string header_parameter(std::string_view value, std::string_view name);
// The type and subtype, lower-cased, without parameters.
std::string content_type_only(std::string_view value);

class BodyText {
 public:
  BodyText(std::string_view content_type, std::string_view transfer_encoding);

  // False when the body is shown as it stands (already UTF-8 or ASCII, or not plain text).
  bool changes_text() const { return changes_; }
  const std::string& charset() const { return charset_; }
  // True when a transfer encoding is undone: a line then cannot be a separator of the folder.
  bool undoes_transfer_encoding() const { return encoding_ != TransferEncoding::identity; }

  // One raw body line without its line end; complete display lines (without line ends) are
  // appended to lines_r.
  void line(std::string_view raw, std::vector<std::string>& lines_r);
  // The end of the body: the last, unended line.
  void finish(std::vector<std::string>& lines_r);

 private:
  void take(const std::string& decoded, std::vector<std::string>& lines_r);

  bool changes_ = false;
  TransferEncoding encoding_ = TransferEncoding::identity;
  std::string charset_;
  CharsetConverter converter_;
  Base64Decoder base64_;
  std::string text_;  // UTF-8 of a line not yet ended
};

}  // namespace orv
