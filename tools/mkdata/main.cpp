// mkdata [--check] [--saves] <folder>: writes the demo data folder (with --saves the player's
// save files too), or checks an existing one.
#include <cstdio>

#include "tools/mkdata/mkdata.h"

int main(int argc, char** argv) { return mkdata::Run(argc, argv, stdout, stderr); }
