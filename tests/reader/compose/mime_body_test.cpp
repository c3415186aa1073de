/*
 * Checks messages whose body comes from an external MIME composer, from recognising such a body to
 * queuing it. A front end that stands in for the composer writes a prepared body into the message
 * file, or leaves the file alone as a cancelled composer would. The fixture connects it to the
 * reader, and each test sends a message and compares the queued data with the body. The point
 * throughout is that the composer's own header lines end the mail header: nothing may come between
 * or after them, and a forwarded message has to be wrapped as a part.
 */
#include "reader/compose/mime_body.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "reader/compose/compose.h"
#include "reader/config/options.h"
#include "reader/core/reader.h"
#include "reader/ops/copy_message.h"
#include "tests/reader/core/screen_fixture.h"

namespace orv {
namespace {

// The first line must begin with a name and a colon, with no blank in or before the name, and an
// empty line must end the block. Lines that begin with a blank may continue a header but not start
// one. CR LF line ends count as well, and a file that can't be opened gives false.
TEST(MimeBody, BeginsWithHeaderBlock) {
  struct Row {
    const char* text;
    bool header_block;
  } rows[] = {
      {"MIME-Version: 1.0\nContent-Type: text/plain\n\nbody\n", true},
      {"MIME-Version: 1.0\r\n\r\n", true},
      {"Content-Type: multipart/mixed;\n boundary=b\n\n--b\n", true},
      {"", false},
      {"\nbody\n", false},
      {"Dear Bob,\n\nthe text as the user wrote it\n", false},
      {"Note: no empty line follows\n", false},
      {" Folded: first line\n\n", false},
      {"Two words: value\n\n", false},
      {": value\n\n", false},
  };
  orv_test::ScratchDir dir;
  for (const Row& r : rows) {
    orv_test::write_file(dir.file("m"), r.text);
    EXPECT_EQ(begins_with_header_block(dir.file("m")), r.header_block) << r.text;
  }
  EXPECT_FALSE(begins_with_header_block(dir.file("missing")));
}

// The front end's composer writes `body` into the message file, or leaves it (cancelled).
struct ComposerFrontEnd : RecordingFrontEnd {
  int enter_details(HeaderFields& fields) override {
    fields = details;
    return 1;
  }
  int verify_send(HeaderFields&) override { return 1; }
  // Gives 0 whether or not a body was written, so a cancelled composer can be told only from what
  // is in the file.
  int compose_with_mime_composer(const std::string& file) override {
    composed.push_back(file);
    if (body) orv_test::write_file(file, *body);
    return 0;
  }
  HeaderFields details;
  // Without a value the composer counts as cancelled, which differs from a composer that writes an
  // empty file.
  std::optional<std::string> body;
  std::vector<std::string> composed;
};

class ExtendedMode : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    // From here on the reader puts its questions to the composer front end, which answers them
    // from the details below.
    reader.front = &composer;
    reader.paths.host_name = "myhost";
    reader.paths.host_full_name = "myhost.example.org";
    reader.paths.spool_dir = dir.path() + "/spool";
    reader.options.popserver = "relay.example.org";
    reader.options.userlevel = 1;
    reader.message_kept = false;
    composer.details.to = "bob@x.example";
    composer.details.subject = "Files";
    composer.details.extended_mode = 1;
    composer.details.edit = 1;
  }
  // The data file is the one whose name begins with d in either case. The order of a directory is
  // not fixed, so this suits a spool with a single message; the iterator throws if the directory
  // doesn't exist.
  std::string queued_data() {
    for (const auto& e : std::filesystem::directory_iterator(reader.paths.spool_dir))
      if (std::tolower(e.path().filename().string()[0]) == 'd')
        return orv_test::read_file(e.path().string());
    return "(nothing queued)";
  }

  ComposerFrontEnd composer;
};

TEST_F(ExtendedMode, TheComposersBodyEndsTheHeaderBlock) {
  const std::string body =
      "MIME-Version: 1.0\nContent-Type: text/plain\nContent-Transfer-Encoding: 8bit\n\n"
      "Gr\xc3\xbc\xc3\x9f"
      "e\n";
  composer.body = body;
  EXPECT_EQ(send_message(reader, "", "", "", false, false), ComposeResult::edited_and_sent);
  EXPECT_EQ(reader.screen.error_text, "Mail queued for sending.");
  ASSERT_EQ(composer.composed.size(), 1u);
  EXPECT_EQ(composer.composed[0], dir.path() + "/tmp/tmpmail.tmp");
  std::string sent = queued_data();
  // The expected text has bare line feeds, so the CRs are taken out before comparing.
  std::erase(sent, '\r');
  size_t start = sent.find("MIME-Version: ");
  ASSERT_NE(start, std::string::npos) << sent;
  EXPECT_EQ(sent.substr(start), body);  // the reader adds no MIME lines of its own
  EXPECT_EQ(sent.find("MIME-Version: ", start + 1), std::string::npos);
  // The first empty line in the whole mail has to be the one before the body's text. An earlier
  // one would end the header too soon and turn the MIME lines into text.
  EXPECT_EQ(sent.find("\n\n"), sent.find("\n\nGr"));  // one header block, ended once
  EXPECT_NE(sent.rfind("X-Mailer: ", start), std::string::npos);
}

// Without an editor the signature is added once the body is written; the composer's body is
// whole already, and text after it would run into its last part's base64.
TEST_F(ExtendedMode, NoSignatureIsAddedAfterTheComposersBody) {
  orv_test::write_file(dir.path() + "/sig", "Joe\n");
  reader.options.localsignature = {dir.path() + "/sig", dir.path() + "/sig"};
  reader.options.remotesignature = reader.options.localsignature;
  // With no editor the signature would be added after the body is written, which is the path under
  // test.
  reader.options.editor = {"none", "none"};
  const std::string body =
      "MIME-Version: 1.0\nContent-Type: image/gif\nContent-Transfer-Encoding: base64\n\nR0lG\n";
  composer.body = body;
  EXPECT_EQ(send_message(reader, "", "", "", false, false), ComposeResult::edited_and_sent);
  std::string sent = queued_data();
  std::erase(sent, '\r');
  // Compared to the very end of the data, so a signature after the base64 would show.
  EXPECT_EQ(sent.substr(sent.find("MIME-Version: ")), body);
}

TEST_F(ExtendedMode, ACancelledComposerSendsNothingAndKeepsTheText) {
  // The composer has no body set, so it leaves the file as it was. It is called once and not
  // again, nothing is queued, and the text stays in the message file for a later edit.
  EXPECT_EQ(send_message(reader, "", "", "", false, false), ComposeResult::one_step);
  EXPECT_EQ(composer.composed.size(), 1u);
  EXPECT_TRUE(reader.message_kept);
  EXPECT_EQ(reader.screen.error_text,
            "No MIME body composed (Edit runs tarvrec); the message is kept.");
  EXPECT_FALSE(std::filesystem::exists(reader.paths.spool_dir));
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/tmp/tmpmail.tmp"));
}

// A forward keeps the forwarded message, as a part of its own after the composed body, or as
// the whole body when nothing was composed.
TEST_F(ExtendedMode, AForwardSendsTheForwardedMessageAsAMessagePart) {
  // The message has a Received line, which must not be forwarded, and a byte above 127, which is
  // why the parts that hold it are marked 8bit.
  open(write_folder("box",
                    "From a@x.example Mon Jan  4 10:00:00 1993\nReceived: from somewhere\n"
                    "From: Anne <a@x.example>\nSubject: notes\n\nThe notes, M\xc3\xbcller.\n"));
  reader.folder.current = 1;
  composer.details.copy = 1;
  struct Row {
    std::optional<std::string> body;
    std::vector<std::string> in_order;  // what the body sent holds, in this order
  } rows[] = {
      {"MIME-Version: 1.0\nContent-Type: text/plain\nContent-Transfer-Encoding: 7bit\n\n"
       "See below.\n",
       {"MIME-Version: 1.0\nContent-Type: multipart/mixed;\n boundary=\"=_orv_forward_",
        "Content-Transfer-Encoding: 8bit\n\n--=_orv_forward_",
        "\nContent-Type: text/plain\nContent-Transfer-Encoding: 7bit\n\nSee below.\n--=_orv_",
        "\nContent-Type: message/rfc822\nContent-Disposition: inline\n"
        "Content-Transfer-Encoding: 8bit\n\n",
        "From: Anne <a@x.example>\nSubject: notes\n\nThe notes, M\xc3\xbcller.\n--=_orv_forward_",
        "--\n"}},
      {std::nullopt,
       {"MIME-Version: 1.0\nContent-Type: message/rfc822\nContent-Transfer-Encoding: 8bit\n\n"
        "From: Anne <a@x.example>\nSubject: notes\n\nThe notes"}},
  };
  for (const Row& row : rows) {
    // Empties the spool, so that queued_data can't pick up the message of the row before.
    std::filesystem::remove_all(reader.paths.spool_dir);
    composer.body = row.body;
    send_message(reader, "", "", "notes (fwd)", false, false, ComposeKind::forward);
    std::string sent = queued_data();
    std::erase(sent, '\r');
    size_t at = 0;
    for (const std::string& piece : row.in_order) {
      // The search starts again where the last piece began, not where it ended, so neighbouring
      // pieces may share text. Boundaries are matched by their beginning, since the rest of them
      // is not fixed here.
      at = sent.find(piece, at);
      ASSERT_NE(at, std::string::npos) << piece << "\n---\n" << sent;
    }
    // The composed body's MIME-Version moves up to the mail header. A second one would mean that
    // its header lines had been copied into the part as well.
    EXPECT_EQ(sent.find("MIME-Version:", sent.find("MIME-Version:") + 1), std::string::npos);
    EXPECT_EQ(sent.find("Received:"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/tmp/tmpfwd.tmp"));
  }
}

}  // namespace
}  // namespace orv
