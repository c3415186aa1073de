// winorv: the mail reader, driven from its folder box.
#include "reader/core/reader.h"
#include "reader/frontend/folder_box.h"

int main(int argc, char** argv) {
  // TRANSITIONAL: the program's one reader is the shared one until start-up makes its own.
  return orv::run_folder_box(orv::shared_reader(), argc, argv);
}
