/*
 * Joins a composed body file and a forwarded message into one MIME body, in place. An empty body
 * yields a plain message/rfc822; otherwise a multipart/mixed is built with the composer's header
 * lines and text as its first part and the forwarded message as its second. The result replaces
 * the body file only as the last step.
 */
#include "reader/compose/forward_part.h"

#include <random>

#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"
#include "reader/compose/mkhdrs.h"

namespace orv {

namespace {

bool read_whole(const std::string& path, std::string& bytes_r) {
  auto in = platform::DosFile::open(path, "rb");
  if (!in) return false;
  char block[65536];
  while (size_t got = in->read(block, sizeof block)) bytes_r.append(block, got);
  // read gives 0 both at the end and on a failure; without this test a half-read message would be
  // forwarded as if whole.
  return !in->error();
}

// The boundary must not occur in either part, or a reader would split the message there; a
// candidate found in one of them is drawn again.
std::string fresh_boundary(const std::string& a, const std::string& b) {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  for (;;) {
    std::string boundary = "=_orv_forward_";
    for (int i = 0; i < 24; ++i) boundary += letters[random() % (sizeof letters - 1)];
    if (a.find("--" + boundary) == std::string::npos &&
        b.find("--" + boundary) == std::string::npos)
      return boundary;
  }
}

// The composer's header lines without its MIME-Version, which belongs to the message alone.
std::string part_header_lines(std::string_view header) {
  std::string out;
  bool dropping = false;
  for (size_t start = 0; start < header.size();) {
    size_t end = header.find('\n', start);
    end = end == std::string_view::npos ? header.size() : end + 1;
    std::string_view line = header.substr(start, end - start);
    // A folded line starts with a blank or tab and shares the fate of the header line it
    // continues, so dropping is left as it was.
    bool continued = line[0] == ' ' || line[0] == '\t';
    if (!continued) {
      dropping = line.size() >= 13 &&
                 (line.substr(0, 13) == "MIME-Version:" || line.substr(0, 13) == "Mime-Version:" ||
                  line.substr(0, 13) == "mime-version:");
    }
    if (!dropping) out += line;
    start = end;
  }
  return out;
}

}  // namespace

bool attach_forwarded_message(const std::string& body_path, const std::string& forwarded_path) {
  std::string body, forwarded;
  if (!read_whole(body_path, body) || !read_whole(forwarded_path, forwarded)) return false;
  // The closing boundary has to start on a line of its own.
  if (!forwarded.empty() && forwarded.back() != '\n') forwarded += '\n';
  const char* forwarded_encoding = has_eight_bit(forwarded) ? "8bit" : "7bit";
  std::string out = "MIME-Version: 1.0\n";
  if (body.empty()) {
    out += std::string("Content-Type: message/rfc822\nContent-Transfer-Encoding: ") +
           forwarded_encoding + "\n\n" + forwarded;
  } else {
    // The empty line that ends the composer's header lines, LF or CR LF.
    size_t end = body.find("\n\n"), gap = 2;
    // For "A: b\r\n\r\nhi" end is 5 and gap 3: the header keeps its line end and the text starts
    // at 8. npos is the largest value, so a form that isn't found loses the comparison. With
    // neither found, the whole file counts as header lines.
    if (size_t crlf = body.find("\n\r\n"); crlf < end) end = crlf, gap = 3;
    std::string_view all(body);
    std::string_view header = end == std::string::npos ? all : all.substr(0, end + 1);
    std::string_view text = end == std::string::npos ? std::string_view() : all.substr(end + gap);
    std::string boundary = fresh_boundary(body, forwarded);
    // The outer encoding has to cover both parts, so one 8-bit part makes the whole 8bit.
    bool eight_bit = has_eight_bit(body) || has_eight_bit(forwarded);
    out += "Content-Type: multipart/mixed;\n boundary=\"" + boundary + "\"\n";
    out += std::string("Content-Transfer-Encoding: ") + (eight_bit ? "8bit" : "7bit") + "\n\n";
    out += "--" + boundary + "\n" + part_header_lines(header) + "\n" + std::string(text);
    if (!text.empty() && !text.ends_with('\n')) out += '\n';
    out += "--" + boundary + "\nContent-Type: message/rfc822\nContent-Disposition: inline\n";
    out += std::string("Content-Transfer-Encoding: ") + forwarded_encoding + "\n\n";
    out += forwarded + "--" + boundary + "--\n";
  }
  // Written beside the file and renamed over it, so a full disk leaves the composed body whole.
  const std::string joined = body_path + ".fwd";
  // A file left from an earlier run would make the exclusive create fail.
  platform::remove_file(joined);
  auto file = platform::DosFile::create_exclusive(joined, true);
  if (!file) return false;
  bool ok = file->puts(out);
  // close comes first in the expression so that it runs even after a failed write; its own failure
  // counts too, as buffered data may only be written then.
  ok = file->close() && ok;
  if (!ok || !platform::rename_file(joined, body_path)) {
    platform::remove_file(joined);
    return false;
  }
  return true;
}

}  // namespace orv
