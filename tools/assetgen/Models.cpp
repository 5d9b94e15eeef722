// The "models" family: every ZMF file of the game and the model viewer.

#include <cstdio>

#include "tools/assetgen/Generators.h"
#include "tools/assetgen/ModelLibrary.h"

namespace {

bool WriteModels(const std::string& output) {
  for (const zmf::ModelFile& file : zmf::GameModels()) {
    std::string error;
    std::string bytes = zmf::Encode(file, &error);
    if (bytes.empty()) {
      std::fprintf(stderr, "assetgen: %s: %s\n", file.path.c_str(), error.c_str());
      return false;
    }
    if (!WriteFile(output + "/" + file.path, bytes)) return false;
  }
  return true;
}

GeneratorRegistrar sModels("models", &WriteModels);

}  // namespace
