// assetgen <output folder> [family ...]: writes the generated game data
// (every family that runs by default, or the named ones).

#include <cstdio>
#include <cstring>

#include "tools/assetgen/Generators.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: assetgen <output folder> [family ...]\n");
    return 2;
  }
  std::string output = argv[1];
  int failures = 0;
  for (const Generator& generator : Generators()) {
    bool wanted = argc == 2 && generator.runByDefault;
    for (int i = 2; i < argc; ++i) wanted = wanted || std::strcmp(argv[i], generator.name) == 0;
    if (!wanted) continue;
    if (!generator.run(output)) {
      std::fprintf(stderr, "assetgen: %s failed\n", generator.name);
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
