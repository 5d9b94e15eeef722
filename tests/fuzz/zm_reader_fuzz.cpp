// Fuzzes ZMGenerator's 3DS reader and chunk copy with arbitrary files, and
// checks on small meshes that the fast vertex order equals the direct one.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "ReferenceDistanceMapper.h"
#include "tools/zmgenerator/ChunkReplacer.h"
#include "tools/zmgenerator/DistanceMapper.h"
#include "tools/zmgenerator/ModelLoader.h"

namespace {

// The direct order is slow: compare only on meshes this small.
constexpr std::size_t kMaxComparedVertices = 64;
constexpr std::size_t kMaxComparedFaces = 128;
constexpr std::size_t kOrderChunkSize = 10 + 4 * 3;

void CheckOrders(const graphics::Model& model) {
  if (model.meshes.empty()) return;
  const graphics::Mesh& mesh = *model.meshes.front();
  if (mesh.faces.empty() || mesh.vertices.size() > kMaxComparedVertices || mesh.faces.size() > kMaxComparedFaces) {
    return;
  }
  std::ostringstream progress;
  DistanceMapper mapper;
  mapper.SetProgressStream(progress);
  std::vector<int> fast, reference;
  mapper.Map(mesh, fast);
  ReferenceDistanceMapper().Map(mesh, reference);
  if (fast != reference) __builtin_trap();
}

void CheckCopy(const uint8_t* data, std::size_t size) {
  std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream output;
  ChunkReplacer replacer;
  replacer.Attach(input, output);
  const bool ok = WriteDistanceMap({0, 1, 2}, replacer);
  // Only bytes that were read are copied; the order chunk comes only after a whole copy.
  const std::size_t written = output.str().size();
  if (written > size + (ok ? kOrderChunkSize : 0)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  graphics::Model model;
  graphics::ModelLoader loader;
  if (loader.LoadModel(data, size, model)) CheckOrders(model);
  CheckCopy(data, size);
  return 0;
}
