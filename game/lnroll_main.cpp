// lnroll: the bowling door.  One process per node, started by the BBS.
#include "game/program.h"

int main(int argc, char** argv) { lnr::RunProgram(argc, argv); }
