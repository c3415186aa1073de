#pragma once
// What the viewer's parts list says of a body part, as mail readers list attachments:
// "invoice.pdf [application/pdf, base64, 0.3K]", from the part's own header block.
//
// The name is the "filename" of Content-Disposition, else the "name" of Content-Type, with the
// parameter value continuations and charsets of RFC 2231 and the encoded words of RFC 2047
// decoded to UTF-8. The type is the part's own Content-Type (not the mailcap pattern that
// matched), the encoding its Content-Transfer-Encoding ("7bit" when there is none), the size
// that of its decoded data.

#include <cstdint>
#include <string>
#include <string_view>

#include "mime/tarvo.h"

namespace mime {

struct PartLabel {
  std::string name;      // UTF-8; "" when the part names no file
  std::string type;      // lower case, no parameters
  std::string encoding;  // lower case
  int64_t size = -1;     // decoded bytes; -1 when the message file could not be read
};

// The value of parameter `name` of a header value, RFC 2231 and RFC 2047 decoded; "" when absent.
std::string decoded_parameter(std::string_view header_value, std::string_view name);

// The unfolded value of header `name` (case-blind) in a header text, or "".
std::string header_value(std::string_view header_text, std::string_view name);

// The file name the part carries (see above), or "".
std::string part_name(const BodyPart& part);

PartLabel label_of(const BodyPart& part);

// A size as mail readers print it: "0.1K" below 103 bytes, "0.3K", "12K", "1.5M", "20M".
std::string pretty_size(int64_t bytes);

// "NAME [TYPE, ENCODING, SIZE]" (without a name, the bracket alone) in at most `width`
// columns: a long name gives way in its middle ("~"), keeping its end and extension.
std::string label_text(const PartLabel& label, int width);

}  // namespace mime
