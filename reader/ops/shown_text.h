#pragma once
// A message's text as the pager shows it, for searching what the user sees: header lines with
// their encoded words decoded, and plain-text bodies with their transfer encoding and character
// set undone, also inside the parts of a multipart body. Lines of other kinds stay as they are.
//
//   ShownText shown;
//   for each raw line (line end removed): shown.line(raw, lines_r) ... shown.finish(lines_r);
//   (a line for which line() is true is itself the shown line)

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/body_fields.h"
#include "common/body_text.h"

namespace orv {

class ShownText {
 public:
  // `ascii_only`: what is looked for is ASCII, so a body that differs only in an ASCII-based
  // character set can be looked at as it stands (its ASCII bytes are the same either way).
  explicit ShownText(bool ascii_only = false) : ascii_only_(ascii_only) {}

  // One raw line of the message. True when it shows as it stands (nothing is appended, which
  // spares a copy of most lines); otherwise the lines it shows as are appended to `shown_r`.
  bool line(std::string_view raw, std::vector<std::string>& shown_r);
  // The end of the message: what a decoder still holds.
  void finish(std::vector<std::string>& shown_r);

 private:
  void start_body();
  // True when `raw` is a boundary line of an enclosing multipart; takes the step it marks.
  bool boundary(std::string_view raw, std::vector<std::string>& shown_r);

  bool ascii_only_ = false;
  bool in_header_ = true;
  BodyFields fields_;
  std::unique_ptr<BodyText> body_;
  std::vector<std::string> boundaries_;  // of the multiparts the line is in, innermost last
};

}  // namespace orv
