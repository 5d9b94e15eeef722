#pragma once
// Every ZMF file the game and the model viewer load, made from procedural
// geometry: built in memory here, written by the "models" generator, and
// read back by the tests to compare.

#include <string>
#include <vector>

#include "tools/assetgen/MeshBuilder.h"
#include "tools/assetgen/ZmfWriter.h"

namespace zmf {

struct ModelFile {
  enum Kind { kMesh, kSkeleton, kAnimation };

  std::string path;  // under the game folder, as the data names it
  Kind kind = kMesh;
  Mesh mesh;
  std::vector<Bone> bones;
  std::vector<Clip> clips;
};

std::vector<ModelFile> GameModels();
// The file's bytes; empty (with the reason) when the data breaks a rule.
std::string Encode(const ModelFile& file, std::string* error);

// ---- helpers of the model families ----

// A rigid model of one sub-mesh.
ModelFile StaticModel(const std::string& path, const MeshBuilder& builder);
// Parts in node order, each in its node's own space, with their parents
// and their pose relative to the parent.
struct Node {
  MeshBuilder part;
  uint32_t parent = kNoParent;
  Key pose;
};
ModelFile HierarchicalModel(const std::string& path, std::vector<Node>& nodes);
ModelFile AnimationFile(const std::string& path, std::vector<Clip> clips);

// Smooth value noise in 0..1, and a few octaves of it.
float Noise(V3 p, uint32_t seed);
float Fractal(V3 p, uint32_t seed, int octaves);

// The families, each appending its files.
void AddSceneryModels(std::vector<ModelFile>& files);
void AddUnitModels(std::vector<ModelFile>& files);
void AddViewerModels(std::vector<ModelFile>& files);

}  // namespace zmf
