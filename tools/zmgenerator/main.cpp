// ZMGenerator <3DS file>: writes <3DS file>.ZM with the farthest-point vertex
// order of the file's first mesh.

#include <iostream>

#include "tools/zmgenerator/Program.h"

int main(int argc, char** argv) { return RunZMGenerator(argc, argv, std::cout); }
