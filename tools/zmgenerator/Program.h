#pragma once
// ZMGenerator's steps: load the 3DS file named by the first argument, order
// the vertices of its first mesh and write the file again with ".ZM" appended.

#include <iosfwd>

// Messages go to out. Returns the exit code: 0 on success, 1 on any failure.
int RunZMGenerator(int argc, const char* const* argv, std::ostream& out);
