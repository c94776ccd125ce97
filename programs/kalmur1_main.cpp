// kalmur1: the second build, with its row offset, fewer checks and its own
// message texts.
#include "programs/program.h"
#include "programs/run_program.h"

int main(int argc, char** argv) { return kalmur::run_program(kalmur::kalmur1_program(), argc, argv); }
