// winorv: the mail reader, driven from its folder box.
#include "reader/frontend/folder_box.h"

int main(int argc, char** argv) { return orv::run_folder_box(argc, argv); }
