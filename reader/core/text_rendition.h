#pragma once
// HTML and multipart/alternative mail read as text in the pager, as mail readers show them:
// a multipart/alternative message shows its text/plain part; when that part is missing or
// blank, its HTML part; a text/html message its HTML. HTML becomes text through the mailcap
// entry for text/html marked "copiousoutput" (auto_view.h), which gets the HTML decoded to
// UTF-8 in a private file and prints the text, links listed at its end. Everything else is
// left to the MIME viewer.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/dos_file.h"

namespace orv {

struct MessageHeader;

struct TextPart {
  enum class Kind { none, plain, html };
  Kind kind = Kind::none;
  std::string content_type;  // the part's Content-Type value, parameters included
  std::string transfer_encoding;
  std::vector<std::string> lines;  // its raw body lines, line ends removed
};

// The part of a message to show as text, from its own Content-Type and Content-Transfer-
// Encoding values and its raw body lines; kind none when the message is not one of these.
TextPart text_part_of(std::string_view content_type, std::string_view transfer_encoding,
                      const std::vector<std::string>& body);

// The part's text in UTF-8 lines: transfer encoding undone, character set converted.
std::vector<std::string> decoded_lines(const TextPart& part);

// The lines `command` (a mailcap template: %s the file, %t the type, %{name} a parameter of
// `content_type`, %% a "%") prints for `html`, written to a fresh file in `temp_dir` (a DOS
// path); `width` is given to it in COLUMNS (the package mailcap hands it on to w3m -cols). Nothing
// when it could not run or printed nothing; `error_r` then says why.
std::optional<std::vector<std::string>> render_html(const std::string& command,
                                                    std::string_view content_type,
                                                    const std::vector<std::string>& html,
                                                    const std::string& temp_dir, int width,
                                                    std::string& error_r);

// Message h of `in` as the pager shows it instead of asking for the MIME viewer, or nothing.
// `error_r` is set when an HTML renderer was there but failed.
std::optional<std::vector<std::string>> message_text_rendition(const MessageHeader& h,
                                                               platform::DosFile& in,
                                                               const std::string& temp_dir,
                                                               int width, std::string& error_r);

}  // namespace orv
