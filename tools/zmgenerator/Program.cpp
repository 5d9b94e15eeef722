/*
 * Runs the tool as one straight sequence in which a step that fails prints a message and ends the
 * run with the failure code. The model lives on the stack for the whole run because FirstMesh
 * hands back a pointer into it. The mapper fills the order from that mesh, and WriteDistanceMap
 * passes it to a replacer opened on both names, which Commit then finishes.
 */
#include "tools/zmgenerator/Program.h"

#include <ostream>
#include <string>
#include <vector>

#include "tools/zmgenerator/ChunkReplacer.h"
#include "tools/zmgenerator/DistanceMapper.h"
#include "tools/zmgenerator/ModelLoader.h"

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;

// The mesh to order, or null after saying why there is none.
const graphics::Mesh* FirstMesh(const graphics::Model& model, std::ostream& out) {
  if (model.meshes.empty()) {
    out << "the model has no mesh" << std::endl;
    return nullptr;
  }
  const graphics::Mesh& mesh = *model.meshes.front();
  if (mesh.faces.empty()) {
    out << "the first mesh has no faces" << std::endl;
    return nullptr;
  }
  return &mesh;
}

}  // namespace

int RunZMGenerator(int argc, const char* const* argv, std::ostream& out) {
  if (argc < 2) {
    out << "not enough args" << std::endl;
    return kFailure;
  }
  const std::string inputName = argv[1];
  graphics::Model model;
  graphics::ModelLoader loader;
  if (!loader.LoadModel(inputName, model, out)) {
    // A file that could not be opened gets only the general line below; for other failures the
    // loader's own error goes before it.
    if (!loader.CouldNotOpen()) out << loader.Error() << std::endl;
    out << "could not load model" << std::endl;
    return kFailure;
  }
  const graphics::Mesh* mesh = FirstMesh(model, out);
  if (!mesh) return kFailure;

  std::vector<int> order;
  DistanceMapper mapper;
  mapper.SetProgressStream(out);
  mapper.Map(*mesh, order);

  // The suffix goes after the whole name, so ship.3ds gives ship.3ds.ZM.
  const std::string outputName = inputName + ".ZM";
  ChunkReplacer replacer;
  if (!replacer.OpenFile(inputName, outputName)) {
    out << "Could not open file" << std::endl;
    return kFailure;
  }
  out << "writing distance map" << std::endl;
  if (!WriteDistanceMap(order, replacer)) {
    out << (replacer.InputBroken() ? "the input ends inside a chunk: " + inputName
                                   : "could not write " + outputName)
        << std::endl;
    return kFailure;
  }
  if (!replacer.Commit()) {
    out << "could not write " + outputName << std::endl;
    return kFailure;
  }
  return kSuccess;
}
