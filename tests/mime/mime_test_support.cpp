/*
 * Turns strings into scratch files and opens databases and engines on them, and provides command
 * output and temporary environment settings to the tests.
 */
#include "tests/mime/mime_test_support.h"

#include <cstdio>
#include <cstdlib>

namespace mime_test {

mime::MailcapDatabase mailcap_from(const orv_test::ScratchDir& dir, const std::string& text) {
  std::string path = dir.file("test.mailcap");
  orv_test::write_file(path, text);
  mime::MailcapDatabase db;
  mime::load_mailcap_file(path, db);
  return db;
}

mime::Tarvo engine_over(const orv_test::ScratchDir& dir, const std::string& bytes,
                        mime::MailcapDatabase& db, const std::string& name) {
  // A second call with the same directory and name writes to the same path, so engines needed side
  // by side want different names.
  std::string path = dir.file(name);
  orv_test::write_file(path, bytes);
  mime::Tarvo engine(&db);
  EXPECT_TRUE(engine.open_input(path));
  return engine;
}

std::string run_capture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  const char* old = std::getenv(name);
  // Kept apart from the value, so that a variable that was set but empty is not unset afterwards.
  had_ = old != nullptr;
  if (old) old_ = old;
  // A null value removes the variable for the life of the object.
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (had_)
    setenv(name_.c_str(), old_.c_str(), 1);
  else
    unsetenv(name_.c_str());
}

}  // namespace mime_test
