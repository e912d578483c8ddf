// Entry point of tevo.
#include "driver/program_main.h"

int main(int argc, char** argv) { return tevo::ProgramMain(argc, argv); }
