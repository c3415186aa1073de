// winorv: the mail reader, driven from its folder box.
#include "reader/core/reader.h"
#include "reader/frontend/folder_box.h"

int main(int argc, char** argv) {
  orv::Reader reader;  // the program's one reader, made by start-up from the environment
  return orv::run_folder_box(reader, argc, argv);
}
