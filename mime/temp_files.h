#pragma once
// Temporary file names of the MIME programs: "<dir>\tarvtNNN" or "<dir>\tarvtNNN.<ext>".
//
// The directory is the first of $TEMP, $TMPDIR, the user's private temporary directory and
// /tmp that can be had, each made private: used as it is when only the user can write to it,
// else through a directory "orv-<uid>" (mode 0700) in it; never through a symbolic link. The
// counter starts at 0 and every name made takes the next number, whatever it is for; from 1000 on
// the number has four digits.
//
// Contract: init() returns false when no directory can be had (the program must not start).
// create() returns null (errno set) when the file cannot be made for any reason other than
// an existing name; existing names are skipped, never written through.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class DosFile;
}

namespace mime {

class TempNames {
 public:
  bool init();
  void init(std::string directory);

  const std::string& directory() const { return directory_; }
  int counter() const { return counter_; }

  // The next name; takes a number.
  std::string next(std::optional<std::string_view> extension = std::nullopt);

  // Creates the next free name exclusively, readable by the user only, for binary writing.
  std::unique_ptr<platform::DosFile> create(std::optional<std::string_view> extension,
                                            std::string& name_r);

 private:
  std::string directory_;
  int counter_ = 0;
};

// The program's one set of names, fixed at start.
TempNames& temp_names();

// Removes the file when the program ends, through fatal_error too: for files that the parts
// list refers to while the program runs.
void remove_at_exit(std::string name);

// Shorthand for temp_names().next(extension).
std::string temp_file_name(std::optional<std::string_view> extension = std::nullopt);

}  // namespace mime
