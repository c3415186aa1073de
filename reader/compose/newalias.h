#pragma once
// Building the binary alias database from the alias text file "aliastxt" of a home directory.
//
// Each line of aliastxt (blank lines and lines starting with '#' aside; a line starting with a
// blank or tab continues the one before) is "names = full name = address" or "names = address":
// one or more alias names separated by commas, made of letters, digits, '-', '_' and '.'. An
// address holding commas makes a group of those members (aliases or addresses).
//
// The new "aliashsh" and "aliasdat" are written to fresh files beside the old ones and renamed
// into place, the data file first, so a reader never sees half a database.
//
// Contract: returns 0 when the database was written; otherwise 1 with `error_r` naming the file
// and line, and the old database is left as it was.

#include <string>

namespace orv {

int build_alias_database(const std::string& home_dir, std::string& error_r);

// The newalias program: "newalias [-h HOMEDIR]" (default $HOME). Returns its exit status.
int newalias_main(int argc, char** argv);

}  // namespace orv
