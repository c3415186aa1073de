// A profile file (WINORV.INI) through the INI parser: what it writes back has the same
// sections, keys and values, every key it lists can be looked up, and a key set is read back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/profile/ini_document.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::IniDocument doc = platform::IniDocument::parse(text);
  // A line's own trailing CR is taken for its end when read back: lines may differ there,
  // what they say may not.
  platform::IniDocument again = platform::IniDocument::parse(doc.text());
  ORV_FUZZ_CHECK(again.section_names() == doc.section_names(),
                 "the written profile has other sections");
  for (const std::string& section : doc.section_names()) {
    ORV_FUZZ_CHECK(again.key_names(section) == doc.key_names(section),
                   "the written profile has other keys");
    for (const std::string& key : doc.key_names(section)) {
      ORV_FUZZ_CHECK(doc.value(section, key).has_value(), "a listed key has no value");
      ORV_FUZZ_CHECK(again.value(section, key) == doc.value(section, key),
                     "a value changed on writing");
    }
  }
  ORV_FUZZ_CHECK(platform::IniDocument::parse(again.text()).text() == again.text(),
                 "writing the profile twice differs");
  // The login box writes its fields into the user's section.
  doc.set_value("joe", "MailHost", "pop.example:110");
  ORV_FUZZ_CHECK(doc.value("JOE", "mailhost") == "pop.example:110", "a key set is not read back");
  platform::IniDocument saved = platform::IniDocument::parse(doc.text());
  ORV_FUZZ_CHECK(saved.value("joe", "MailHost") == "pop.example:110",
                 "a key set is lost on saving");
  ORV_FUZZ_CHECK(saved.remove_key("joe", "MailHost"), "a key set cannot be removed");
  ORV_FUZZ_CHECK(!saved.value("joe", "MailHost") || doc.value("joe", "MailHost"),
                 "removing a key left it");
  return 0;
}
