// Checks template files at build time: prints "file:line: what" and fails on the first error.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/win/dialog_template.h"

int main(int argc, char** argv) {
  platform::win::TemplateSet set;
  for (int i = 1; i < argc; ++i) {
    std::ifstream file(argv[i], std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "%s: cannot be read\n", argv[i]);
      return 1;
    }
    std::ostringstream text;
    text << file.rdbuf();
    std::string error;
    if (platform::win::parse_templates(text.str(), argv[i], set, error) != 0) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
