// A folder read in parts must give exactly the index, and for the incoming mailbox exactly the
// private copy, that reading it from top to bottom gives. Small parts and several threads are
// forced through the settings, so small folders take the parallel path.

#include "reader/core/parallel_scan.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs/dos_path.h"
#include "reader/core/newmbox.h"
#include "tests/reader/core/folder_fixture.h"
#include "tests/reader/recording_port.h"

namespace orv {
namespace {

// Every field of every record, and what the scan leaves in the folder state.
std::vector<std::string> index_lines(const FolderState& f) {
  std::vector<std::string> out;
  // This buffer holds only numbers and one address. The texts are appended to a std::string
  // further down, so a long one is not cut off at 256 characters.
  char buf[256];
  // max_headers and the size of headers both go in, so a scan in parts must grow the slots exactly
  // as the sequential one does.
  std::snprintf(buf, sizeof buf, "messages %d size %lld current %d slots %d/%zu page %d",
                f.message_count, (long long)f.mailfile_size, f.current, f.max_headers,
                f.headers.size(), f.header_page);
  out.push_back(buf);
  for (int i = 1; i <= f.message_count; ++i) {
    const MessageHeader& m = *f.message(i);
    // next_in_list is written as a raw address, so two indexes agree only where both scans left
    // the same pointer value.
    std::snprintf(buf, sizeof buf,
                  "%d lines %d status %04x enc %d exit %d changed %d kind %d offset %lld "
                  "received %d-%d-%d %d:%d sent %lld next %p",
                  m.index_number, m.lines, unsigned(m.status), m.encrypted, m.exit_disposition,
                  m.status_changed, m.content_kind, (long long)m.offset, m.received_year,
                  m.received_month, m.received_day, m.received_hour, m.received_minute,
                  (long long)m.time_sent, static_cast<void*>(m.next_in_list));
    std::string line = buf;
    for (size_t k = 0; k < header_field_count; ++k)
      line += "|" + std::string(m.texts.get(HeaderField(k)));
    out.push_back(line);
  }
  return out;
}

// What one reading leaves behind. copy stays empty for an ordinary folder, so there only the index
// is really compared.
struct Scan {
  int parts = 0;
  std::vector<std::string> index;
  std::string copy;  // the private copy of the incoming mailbox
};

// The first line where two indexes differ, for a readable failure.
std::string first_difference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // Runs to the end of the longer list, so a missing or extra message shows up against "(none)".
  // Equal lists give an empty string.
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    std::string x = i < a.size() ? a[i] : "(none)", y = i < b.size() ? b[i] : "(none)";
    if (x != y)
      return "line " + std::to_string(i) + ":\n  sequential: " + x + "\n  in parts:   " + y;
  }
  return "";
}

std::string to_crlf(const std::string& s) {
  std::string out;
  for (char c : s) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

const std::string sep = "From joe Mon Jan  4 10:00:00 1993\n";

// A message whose header exercises the fields the scanner fills.
std::string message(int n, const std::string& body) {
  // The remainders keep the date valid: the day runs from 1 to 27, the hour from 10 to 19 and the
  // minute from 00 to 05. Message 12 is dated 13 February, 12:00.
  std::string i = std::to_string(n);
  std::string m = "From user" + i + "@host.example Tue Feb " + std::to_string(1 + n % 27) + " 1" +
                  std::to_string(n % 10) + ":0" + std::to_string(n % 6) + ":00 1994\n";
  m += "From: \"Person " + i + "\" <p" + i + "@example.org>\n";
  m += "To: first" + i + "@example.org,\n\tsecond@example.org\n";
  m += "Subject: message " + i + (n % 3 == 0 ? " \001 with a control" : "") + "\n";
  m += "Date: Tue, " + std::to_string(1 + n % 27) + " Feb 1994 1" + std::to_string(n % 10) +
       ":15:00 -0500\n";
  m += "Message-Id: <" + i + "@example.org>\n";
  // The differing periods mix the optional lines: message 20 has Status: RO and Priority, message
  // 21 has Status: O and Content-Type, and message 22 has none of them.
  if (n % 4 == 0) m += "Status: RO\n";
  if (n % 4 == 1) m += "Status: O\n";
  if (n % 5 == 0) m += "Priority: urgent\n";
  if (n % 7 == 0) m += "Content-Type: image/gif\n";
  // The first empty line ends the header, which long_header_message relies on. The body must end
  // in a line feed, or the next separator would be joined to its last line.
  m += "\n" + body;
  return m;
}

std::string plain_body(int n) {
  std::string b;
  // Three to seven lines, then the markers: message 18 gets six lines and both the PGP line and
  // [encode].
  for (int k = 0; k < 3 + n % 5; ++k) b += "line " + std::to_string(k) + " of the body\n";
  if (n % 6 == 0) b += "-----BEGIN PGP MESSAGE-----\n";
  if (n % 9 == 0) b += "[encode]\n";
  return b;
}

std::string messages(int count, std::string (*body)(int)) {
  std::string out;
  for (int n = 1; n <= count; ++n) out += message(n, body(n));
  return out;
}

// Each look-alike fails for its own reason: no date, words after the year, a leading >, and a name
// so long that the date lies outside the first 511 characters.
std::string non_separators_body(int n) {
  // "From " lines that do not start a message, where the cuts are looked for.
  return "From here on it is body text " + std::to_string(n) + "\n" +
         "From joe Mon Jan  4 10:00:00 1993 and more words than a separator has\n" +
         ">From joe Mon Jan  4 10:00:00 1993\n" +
         // Read in parts of 511 characters, the first of which is no separator.
         "From " + std::string(520, 'w') + " Mon Jan  4 10:00:00 1993\n" + plain_body(n);
}

std::string long_lines_body(int n) {
  // The first line passes 511 characters from n = 3 on (300 + 291 = 591). The second starts with
  // F, as a separator does, and its 1101 characters make pieces of 511, 511 and 79.
  return std::string(300 + 97 * n, 'x') + "\n" + "F" + std::string(1100, 'y') + "\n" +
         plain_body(n);
}

// One line of 2000 to 2006 characters makes a large folder out of few messages: 120 of them come
// to over 240,000 bytes.
std::string big_body(int n) { return std::string(2000 + n % 7, 'a') + "\n" + plain_body(n); }

// A message whose header runs on over many lines, so cuts fall inside headers.
std::string long_header_message(int n) {
  std::string m = message(n, plain_body(n));
  // This is the line feed that ends the last header line. extra begins with a line feed and has
  // none at its end, so after the insertion the old pair still closes the header.
  size_t blank = m.find("\n\n");
  std::string extra;
  // The values grow from 0 to 780 characters, 15,600 in all per message, so header text far
  // outweighs body text.
  for (int k = 0; k < 40; ++k)
    extra += "\nX-Header-" + std::to_string(k) + ": " + std::string(k * 20, 'h');
  extra += "\nSubject: " + std::string(700, 's');  // over 511, and not the first Subject
  m.insert(blank, extra);
  return m;
}

struct Fixture {
  const char* name;
  std::string bytes;
  bool in_parts;  // false: the scan must fall back to reading from top to bottom
};

std::vector<Fixture> fixtures() {
  std::string plain = messages(60, plain_body);
  std::string ctrl_z_middle =
      messages(30, plain_body) + "body with\032 a Ctrl-Z\n" + messages(30, plain_body);
  // With 30 messages on each side of the Ctrl-Z (octal 032), a part can begin after it and must
  // still give what the sequential scan gives.
  std::string ctrl_z_line_start = messages(30, plain_body) + "\032\n" + messages(30, plain_body);
  std::string ctrl_z_far;  // past the first 64 KiB blocks
  for (int n = 1; n <= 120; ++n) ctrl_z_far += message(n, big_body(n));
  // Three fifths of more than 240,000 bytes is beyond 144,000, past two full blocks of 64 KiB
  // (131,072 bytes).
  ctrl_z_far.insert(ctrl_z_far.size() * 3 / 5, "\032");
  std::string mmdf;
  for (int n = 1; n <= 40; ++n)
    mmdf += "\001\001\001\001\n" + message(n, plain_body(n)) + "\001\001\001\001\n";
  // The first 50 messages look like any Unix folder, so the need to fall back cannot be seen from
  // the start of the file.
  std::string mmdf_line_late =
      messages(50, plain_body) + "\001\001 a line in a body\n" + messages(10, plain_body);
  // No separator follows the first line, so there is nowhere for a second part to begin, however
  // small the minimum part is.
  std::string one_message = sep + "Subject: big\n\n";
  for (int k = 0; k < 4000; ++k)
    one_message += "line " + std::to_string(k) + " with no separator after it\n";
  std::string long_headers;
  for (int n = 1; n <= 40; ++n) long_headers += long_header_message(n);
  // The line is 633 characters long (33 + 600). Its first 511 hold the complete date, and the
  // remaining spaces must not be taken for a line of their own.
  std::string long_separator = messages(20, plain_body) + "From joe Mon Jan  4 10:00:00 1993" +
                               std::string(600, ' ') + "\nSubject: long separator\n\nx\n" +
                               messages(20, plain_body);
  std::string mixed_cr = plain;
  for (size_t at = mixed_cr.find("line 2"); at != std::string::npos;
       at = mixed_cr.find("line 2", at + 1)) {
    size_t end = mixed_cr.find('\n', at);
    mixed_cr.insert(end, "\r\r");
  }
  return {
      {"plain messages", plain, true},
      {"From lines that do not parse near every cut", messages(60, non_separators_body), true},
      {"cuts inside long headers", long_headers, true},
      {"lines over 511 characters", messages(40, long_lines_body), true},
      {"a separator over 511 characters", long_separator, true},
      {"CR LF folder", to_crlf(plain), true},
      {"CR LF folder with long lines", to_crlf(messages(40, long_lines_body)), true},
      {"lines ending in several carriage returns", mixed_cr, true},
      {"Ctrl-Z inside a line of a middle part", ctrl_z_middle, true},
      {"Ctrl-Z at a line start", ctrl_z_line_start, true},
      {"Ctrl-Z after the first blocks", ctrl_z_far, true},
      {"blank lines before the first separator", "\n\n\n" + plain, true},
      {"last line without a line feed", plain + "no line feed at the end", true},
      {"Forward to notice", "Forward to joe@elsewhere\nnot examined\n" + plain, true},
      // Told by its first line, without looking for where parts start.
      {"first line is no separator", "Dear diary,\n" + plain, false},
      {"MMDF folder", mmdf, false},
      {"an MMDF separator line late in a Unix folder", mmdf_line_late, false},
      {"one huge message", one_message, false},
  };
}

// Runs the same bytes through newmbox under different settings and compares what is left in the
// reader. place() writes the folder, read() makes one scan, and expect_same_in_parts() holds the
// scans against the sequential one.
class PartsScan : public FolderFixture {
 protected:
  void TearDown() override {
    reader.scan_settings = ParallelScanSettings{};
    FolderFixture::TearDown();
  }

  // An incoming mailbox is named as the user's; an ordinary folder lives in a directory of
  // folders.
  std::string place(const std::string& name, const std::string& bytes, bool incoming) {
    std::string safe;
    // "CR LF folder" becomes "CR-LF-folder". The cast is needed because isalnum is undefined for
    // negative char values.
    for (char c : name) safe += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
    std::filesystem::create_directories(dir.file("folders"));
    // The suffix keeps the two kinds apart, so an ordinary folder is not taken for the incoming
    // mailbox while incoming_mailbox still names an earlier file.
    std::string path = write_folder("folders/" + safe + (incoming ? ".in" : ""), bytes);
    if (incoming) reader.paths.incoming_mailbox = path;
    return path;
  }

  Scan read(const std::string& path, int threads, int64_t min_part) {
    reset_folder();
    reader.scan_settings.threads = threads;
    reader.scan_settings.min_part_bytes = min_part;
    newmbox(reader, path, false);
    Scan s;
    s.parts = reader.last_scan_parts;
    // With a wrong type the copy below would be skipped unnoticed, so the type is checked first.
    EXPECT_EQ(reader.folder.folder_type,
              path == reader.paths.incoming_mailbox ? INCOMING_MAILBOX : ORDINARY_FOLDER);
    s.index = index_lines(reader.folder);
    if (reader.folder.folder_type == INCOMING_MAILBOX) {
      std::string copy = platform::native_path(reader.folder.temp_file_name);
      EXPECT_TRUE(std::filesystem::exists(copy)) << copy;
      s.copy = orv_test::read_file(copy);
    }
    return s;
  }

  // One thread, and a minimum part of 2^40 bytes, far larger than the folders used here, keep the
  // scan in one piece.
  Scan sequential(const std::string& path) { return read(path, 1, int64_t(1) << 40); }

  // Reads `path` from top to bottom and then in 2 to 16 parts, comparing everything.
  void expect_same_in_parts(const std::string& path, bool in_parts, const std::string& what) {
    Scan base = sequential(path);
    // Without a base read in one piece the comparison would prove nothing. ASSERT leaves only this
    // helper, and the calling test goes on.
    ASSERT_EQ(base.parts, 1);
    // Different thread counts move the cuts to other places in the same bytes. The minimum part of
    // one byte keeps the folder's size from holding down the number of parts.
    for (int threads : {2, 3, 4, 5, 7, 8, 16}) {
      Scan parts = read(path, threads, 1);
      if (in_parts) {
        EXPECT_GT(parts.parts, 1) << what << ", " << threads << " threads";
      } else {
        EXPECT_EQ(parts.parts, 1) << what << ", " << threads << " threads";
      }
      // EXPECT_TRUE keeps the two whole indexes out of the output, and the first difference is
      // worked out only when the check fails.
      EXPECT_TRUE(parts.index == base.index)
          << what << ", " << threads << " threads, " << first_difference(base.index, parts.index);
      EXPECT_TRUE(parts.copy == base.copy)
          << what << ", " << threads << " threads: copies differ (" << base.copy.size() << " and "
          << parts.copy.size() << " bytes)";
    }
  }
};

TEST_F(PartsScan, FixturesGiveTheSequentialIndexAndCopy) {
  for (const Fixture& f : fixtures()) {
    // Each file is read eight times: once in sequence and once for each of the seven thread
    // counts.
    for (bool incoming : {false, true}) {
      std::string path = place(f.name, f.bytes, incoming);
      expect_same_in_parts(path, f.in_parts,
                           std::string(f.name) + (incoming ? " (incoming)" : " (ordinary)"));
    }
  }
}

TEST_F(PartsScan, CorpusFoldersGiveTheSequentialIndexAndCopy) {
  ORV_REQUIRE_CORPUS();
  for (const char* name : {"list-archive.mbox", "list-archive-crlf.mbox"}) {
    std::string bytes = orv_test::read_file(orv_test::corpus_dir() + "/mbox/" + name);
    for (bool incoming : {false, true})
      expect_same_in_parts(place(name, bytes, incoming), true, name);
  }
}

TEST_F(PartsScan, GeneratedFoldersGiveTheSequentialIndexAndCopy) {
  ORV_REQUIRE_CORPUS();
  std::string generator = orv_test::corpus_dir() + "/../tools/gen_mbox.py";
  struct Generated {
    const char* flags;
    bool in_parts;
  };
  for (Generated g : {Generated{"", true}, Generated{"--crlf", true}, Generated{"--mmdf", false}}) {
    std::string out = dir.file("generated");
    std::string command =
        "python3 '" + generator + "' --messages 400 --seed 7 " + g.flags + " > '" + out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::string bytes = orv_test::read_file(out);
    // An empty or very short folder would let the comparisons pass without testing much.
    ASSERT_GT(bytes.size(), 100000u);
    for (bool incoming : {false, true})
      expect_same_in_parts(place(std::string("gen ") + g.flags, bytes, incoming), g.in_parts,
                           std::string("generated ") + g.flags);
  }
}

TEST_F(PartsScan, RecordsAreReusedInTheirSlotsAfterALargerFolder) {
  std::string big = place("big", messages(80, plain_body), false);
  std::string small = place("small", messages(30, plain_body), false);
  Scan base_small = sequential(small);
  // Read the larger folder first, then the smaller one in parts over its slots.
  reader.scan_settings = {1, 8, 4};
  reset_folder();
  newmbox(reader, big, false);
  // Slot 0 is used by both folders, slot 60 only by the one with 80 messages.
  MessageHeader* first = reader.folder.headers[0].get();
  MessageHeader* beyond = reader.folder.headers[60].get();
  // There is no reset_folder() before this scan, because it has to find the larger folder's slots
  // in place.
  newmbox(reader, small, false);
  ASSERT_GT(reader.last_scan_parts, 1);
  // Equal addresses show that records are refilled in place and that those past message 30 are
  // kept.
  EXPECT_EQ(reader.folder.headers[0].get(), first);
  EXPECT_EQ(reader.folder.headers[60].get(), beyond);
  EXPECT_EQ(reader.folder.headers.size(), 100u);  // the larger folder's 100 slots stay
  std::vector<std::string> index = index_lines(reader.folder);
  // Only the slot counts differ from a scan into a fresh index.
  index[0] = base_small.index[0];
  EXPECT_TRUE(index == base_small.index) << first_difference(base_small.index, index);
}

TEST_F(PartsScan, ProgressEndsWithTheMessageCount) {
  RecordingPort port{reader.screen, PortOutput::screen_and_standard_output};
  std::string path = place("progress", messages(60, plain_body), false);
  reader.scan_settings = {1, 8, 4};
  newmbox(reader, path, false);
  ASSERT_GT(reader.last_scan_parts, 1);
  std::string out = port.take();
  EXPECT_NE(out.find("Reading message: 0   "), std::string::npos) << out;
  // The last thing written must be the total, whatever order the parts finish in.
  EXPECT_TRUE(out.ends_with("60")) << out;
}

TEST_F(PartsScan, PartCountFollowsSizeAndThreads) {
  // The values are the smallest part in bytes, the most parts allowed, and the threads, where 0
  // means as many as the hardware offers.
  reader.scan_settings = {100, 8, 0};
  EXPECT_EQ(scan_parts_for(reader.scan_settings, 99), 1);
  // 250 bytes hold two parts of 100. hardware_concurrency() may return 0 when the number is
  // unknown, hence the floor of 1.
  EXPECT_EQ(scan_parts_for(reader.scan_settings, 250),
            std::min(2, std::max<int>(1, std::thread::hardware_concurrency())));
  reader.scan_settings = {100, 8, 3};
  EXPECT_EQ(scan_parts_for(reader.scan_settings, 100000), 3);
  // Here size sets the limit, as 250 / 100 gives 2. In the check above 1000 parts would fit, and
  // the 3 threads decide.
  EXPECT_EQ(scan_parts_for(reader.scan_settings, 250), 2);
  reader.scan_settings = {100, 2, 0};
  // At most 2 rather than exactly 2, because a machine with one hardware thread gives 1.
  EXPECT_LE(scan_parts_for(reader.scan_settings, 100000), 2);
}

// Where the terminal output goes in a child that ends the program.
class StderrPort : public RecordingPort {
 public:
  explicit StderrPort(TextScreen& screen)
      : RecordingPort(screen, PortOutput::screen_and_standard_output) {}
  // EXPECT_EXIT matches its pattern against the child's stderr, so the reader's message has to be
  // sent there.
  void put_char(char c) override { std::fputc(c, stderr); }
};

// Reads the incoming mailbox `path` with the copy limited to `limit` bytes.
void read_with_file_limit(Reader& reader, const std::string& path, int threads, rlim_t limit) {
  // Call this only in the child of a death test: the ignored signal and the file limit hold for
  // the whole process.
  StderrPort port(reader.screen);
  reader.scan_settings = {1, 8, threads};
  // By default SIGXFSZ kills the process. When it is ignored, the write fails with an error
  // instead, which the reader can report before it exits with 1.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit size_limit{limit, limit};
  setrlimit(RLIMIT_FSIZE, &size_limit);
  newmbox(reader, path, false);
}

TEST_F(PartsScan, ACopyThatCannotBeWrittenIsReported) {
  std::string bytes;
  // Larger than the copy's write buffer, so that the failure comes while reading.
  for (int n = 1; n <= 300; ++n) bytes += message(n, big_body(n));
  std::string path = place("incoming", bytes, true);
  for (int threads : {1, 4}) {
    // The folder is over 600,000 bytes and the copy may reach only 50,000, so the write fails in
    // both the sequential and the parallel scan, and both must end alike.
    EXPECT_EXIT(read_with_file_limit(reader, path, threads, 50000), ::testing::ExitedWithCode(1),
                "Write to tempfile .* failed!!")
        << threads << " threads";
  }
}

}  // namespace
}  // namespace orv
