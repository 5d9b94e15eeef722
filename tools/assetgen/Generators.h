#pragma once
// The asset generators: each family registers one function that writes its
// files under the output folder.

#include <string>
#include <vector>

struct Generator {
  const char* name;
  // Returns false on failure (the build then fails).
  bool (*run)(const std::string& outputDir);
  // False for a family that runs only when named on the command line.
  bool runByDefault = true;
};

std::vector<Generator>& Generators();

struct GeneratorRegistrar {
  GeneratorRegistrar(const char* name, bool (*run)(const std::string&), bool runByDefault = true) {
    Generators().push_back({name, run, runByDefault});
  }
};

// Creates the folders of a path (everything before the last '/').
bool MakeParentDirs(const std::string& path);
// Writes bytes to a file, creating its folders.
bool WriteFile(const std::string& path, const std::string& bytes);
