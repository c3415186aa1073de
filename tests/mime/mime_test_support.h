#pragma once
// Fixtures shared by the engine's tests: messages and mailcaps written to scratch files.

#include <string>
#include <string_view>

#include "mime/mailcap_database.h"
#include "mime/tarvo.h"
#include "tests/support/test_support.h"

namespace mime_test {

// A database made from mailcap text.
mime::MailcapDatabase mailcap_from(const orv_test::ScratchDir& dir, const std::string& text);

// An engine over `bytes` written to a scratch file, using `db`.
mime::Tarvo engine_over(const orv_test::ScratchDir& dir, const std::string& bytes,
                        mime::MailcapDatabase& db, const std::string& name = "msg.eml");

// Output of a command run through /bin/sh (standard output only).
std::string run_capture(const std::string& command);

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();

 private:
  std::string name_;
  std::string old_;
  bool had_;
};

}  // namespace mime_test
