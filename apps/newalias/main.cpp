// newalias: build the alias database of a home directory from its alias text file.
#include "reader/compose/newalias.h"

int main(int argc, char** argv) { return orv::newalias_main(argc, argv); }
