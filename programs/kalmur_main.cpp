// kalmur: draws an antenna radiation pattern.
#include "programs/program.h"
#include "programs/run_program.h"

int main(int argc, char** argv) { return kalmur::run_program(kalmur::kalmur_program(), argc, argv); }
