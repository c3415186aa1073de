#include "mime/composer/body_writer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "mime/base64_encode.h"
#include "mime/composer/media_type.h"
#include "mime/composer/temporary_copy.h"
#include "mime/composer/text_shape.h"
#include "mime/mailcap_database.h"
#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"
#include "platform/fs/dos_path.h"
#include "platform/text/locale_charset.h"

namespace mime::composer {

namespace {

enum class Encoding { seven_bit, eight_bit, base64 };

const char* encoding_name(Encoding e) {
  switch (e) {
    case Encoding::seven_bit:
      return "7bit";
    case Encoding::eight_bit:
      return "8bit";
    case Encoding::base64:
      return "base64";
  }
  return "base64";
}

struct PartPlan {
  const ComposeItem* item = nullptr;
  const MailcapEntry* entry = nullptr;
  std::string type;     // the real type: the entry's, or the file's for a wildcard entry
  std::string charset;  // of an 8-bit text part
  Encoding encoding = Encoding::base64;
  bool empty = false;
  bool message_file = false;  // the reader's own message text: no file name of its own
};

bool is_text(std::string_view type) { return type.starts_with("text"); }
bool is_message(std::string_view type) {
  return type.size() >= 8 && std::equal(type.begin(), type.begin() + 8, "message/",
                                        [](char a, char b) { return std::tolower(a) == b; });
}

// Looks every item up and reads what decides its encoding; collects the marker-like lines.
BodyResult plan_parts(const std::vector<ComposeItem>& items, const std::vector<bool>& message_files,
                      MailcapDatabase& mailcap, const std::string& mime_types,
                      std::vector<PartPlan>& plans_r, std::vector<std::string>& marker_lines_r) {
  for (size_t i = 0; i < items.size(); ++i) {
    const ComposeItem& item = items[i];
    PartPlan plan;
    plan.item = &item;
    plan.message_file = message_files[i];
    plan.entry = mailcap.find_entry_by_name(item.type);
    if (!plan.entry) return {BodyResult::no_entry, item.type};
    auto in = platform::DosFile::open(item.data_file(), "rb");
    if (!in) return {BodyResult::cannot_open_input, item.file_name};
    plan.empty = in->size() == 0;
    in.reset();
    plan.type = resolved_type(plan.entry->type, item.file_name,
                              platform::native_path(item.data_file()), mime_types);
    if (is_text(plan.type) || is_message(plan.type)) {
      std::optional<TextShape> shape = scan_text_file(item.data_file());
      if (!shape) return {BodyResult::cannot_open_input, item.file_name};
      if (is_message(plan.type)) {
        // A message part is never encoded whole (RFC 2046 5.2.1); its own parts are.
        plan.encoding = shape->eight_bit ? Encoding::eight_bit : Encoding::seven_bit;
      } else {
        plan.encoding = shape->long_lines || shape->bare_cr_or_nul ? Encoding::base64
                        : shape->eight_bit                         ? Encoding::eight_bit
                                                                   : Encoding::seven_bit;
        if (shape->eight_bit) plan.charset = shape->charset.label(platform::text::locale_charset());
      }
      // A base64 line never starts with "-" or holds "_": only text can look like a delimiter.
      if (plan.encoding != Encoding::base64)
        for (std::string& l : shape->marker_lines) marker_lines_r.push_back(std::move(l));
    }
    plans_r.push_back(plan);
  }
  return {};
}

bool copy_text(const std::string& path, platform::DosFile& out) {
  auto in = platform::DosFile::open(path, "r");
  if (!in) return false;
  char block[10240];
  while (size_t got = in->read(block, sizeof block))
    if (out.write(block, got) != got) return false;
  // A read of 0 ends the loop whether the file is done or failed, so error() tells the two apart.
  return !in->error();
}

bool write_data(const PartPlan& plan, platform::DosFile& out) {
  if (plan.encoding != Encoding::base64) return copy_text(plan.item->data_file(), out);
  auto in = platform::DosFile::open(plan.item->data_file(), "rb");
  return in && encode_base64(*in, out);
}

// The file name of a part as a Content-Disposition parameter: quoted when ASCII, else in the
// charset form of RFC 2231 ("filename*=UTF-8''%C3%A9t%C3%A9.pdf").
std::string file_name_parameter(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  bool ascii = true;
  for (char c : name)
    ascii = ascii && static_cast<unsigned char>(c) >= 32 && c != 127 &&
            static_cast<unsigned char>(c) < 128;
  if (ascii) {
    std::string quoted = "filename=\"";
    for (char c : name) {
      if (c == '"' || c == '\\') quoted += '\\';
      quoted += c;
    }
    return quoted + "\"";
  }
  std::string encoded = "filename*=UTF-8''";
  for (char ch : name) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '.' || c == '-' || c == '_' || c == '~') {
      encoded += char(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      encoded += hex;
    }
  }
  return encoded;
}

std::string part_header(const PartPlan& plan) {
  std::string header = "Content-Type: " + plan.type;
  if (!plan.charset.empty()) header += "; charset=" + plan.charset;
  header += "\nContent-Transfer-Encoding: ";
  header += encoding_name(plan.encoding);
  header += "\n";
  if (!plan.message_file) {
    header += is_text(plan.type) || is_message(plan.type) ? "Content-Disposition: inline; "
                                                          : "Content-Disposition: attachment; ";
    header += file_name_parameter(plan.item->file_name) + "\n";
  }
  return header + "\n";
}

bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  // Compares the files themselves, so two spellings or links of one file match. An output that
  // does not exist yet gives false, and ec keeps errors from being thrown.
  return std::filesystem::equivalent(platform::native_path(a), platform::native_path(b), ec);
}

}  // namespace

const char* subtype_name(Subtype subtype) {
  switch (subtype) {
    case Subtype::parallel:
      return "parallel";
    case Subtype::alternative:
      return "alternative";
    case Subtype::mixed:
      return "mixed";
  }
  return "mixed";
}

BodyResult write_mime_body(const std::vector<ComposeItem>& items, Subtype subtype,
                           MailcapDatabase& mailcap, const std::string& output, std::time_t now,
                           const RandomText& random, const std::string& mime_types) {
  if (items.empty()) return {BodyResult::no_items, {}};
  // A file that is also the output (the reader's message file, attached as it stood) is read
  // from a copy: creating the output empties it.
  std::vector<ComposeItem> sources = items;
  std::vector<std::string> copies;
  std::vector<bool> message_files(items.size(), false);
  for (size_t i = 0; i < sources.size(); ++i) {
    ComposeItem& item = sources[i];
    if (!same_file(item.data_file(), output)) continue;
    message_files[i] = true;
    std::string copy = temporary_copy(item.data_file());
    if (copy.empty()) return {BodyResult::cannot_open_input, item.file_name};
    copies.push_back(copy);
    item.working_copy = copy;
  }
  struct RemoveCopies {
    std::vector<std::string>& names;
    ~RemoveCopies() {
      for (const std::string& n : names) platform::remove_file(n);
    }
  } remove_copies{copies};

  std::vector<PartPlan> plans;
  std::vector<std::string> marker_lines;
  BodyResult planned = plan_parts(sources, message_files, mailcap, mime_types, plans, marker_lines);
  if (planned.status != BodyResult::written) return planned;

  auto out = platform::DosFile::open(output, "w");
  if (!out) return {BodyResult::cannot_open_output, output};
  bool ok = out->puts("MIME-Version: 1.0\n");
  if (plans.size() == 1) {
    ok = ok && out->puts(part_header(plans.front())) && write_data(plans.front(), *out);
  } else {
    bool eight_bit = false;
    for (const PartPlan& p : plans) eight_bit = eight_bit || p.encoding == Encoding::eight_bit;
    // Chosen once the parts are known, so that none of their lines can end a part early.
    std::string boundary = choose_boundary(now, marker_lines, random);
    std::string type_line =
        std::string("Content-Type: multipart/") + subtype_name(subtype) + " ; boundary=" + boundary;
    // Folded before the boundary when the line would pass 78 characters (RFC 5322 2.1.1).
    if (type_line.size() > 78) type_line.replace(type_line.find(" ; "), 3, ";\n ");
    ok = ok && out->puts(std::string("Content-Transfer-Encoding: ") +
                         (eight_bit ? "8bit" : "7bit") + "\n" + type_line + "\n\n");
    for (const PartPlan& p : plans) {
      ok = ok && out->puts("--" + boundary + "\nMIME-Version: 1.0\n") &&
           out->puts(part_header(p)) && write_data(p, *out);
      // The line break before a delimiter belongs to the delimiter: text keeps its own last
      // line end, and a text without one does not run into the delimiter line.
      if (p.encoding != Encoding::base64 || p.empty) ok = ok && out->puts("\n");
    }
    ok = ok && out->puts("--" + boundary + "--\n");
  }
  ok = out->close() && ok;
  if (!ok) return {BodyResult::cannot_write_output, output};
  return {};
}

}  // namespace mime::composer
