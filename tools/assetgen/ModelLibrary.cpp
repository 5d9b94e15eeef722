/*
 * Packs finished geometry into model files and supplies the repeatable noise that shapes and
 * textures draw on. StaticModel and HierarchicalModel take filled builders and add the bounds,
 * GameModels gathers the families, and Encode picks the writer by the file's kind. Noise depends
 * only on position, seed and octaves, so repeated calls agree.
 */
#include "tools/assetgen/ModelLibrary.h"

#include <algorithm>
#include <cmath>

namespace zmf {
namespace {

// Unsigned arithmetic wraps, so negative coordinates are fine.
uint32_t Hash(int x, int y, int z, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B9u;
  for (int v : {x, y, z}) {
    h ^= uint32_t(v) + 0x7F4A7C15u + (h << 6) + (h >> 2);
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
  }
  return h;
}

float Lattice(int x, int y, int z, uint32_t seed) {
  return float(Hash(x, y, z, seed) & 0xFFFFu) / 65535.0f;
}

// The slope is zero at 0 and 1, so neighbouring noise cells meet without a visible edge.
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// A point of node k's space in the model's, at the rest pose: each key's
// matrix takes a row vector through its rotation's transpose, then its
// position, then the parent's.
V3 RestPoint(const std::vector<Node>& nodes, uint32_t k, V3 p) {
  // A parent outside the list ends the walk, and the step count stops a chain that loops.
  for (uint32_t steps = 0; k < nodes.size() && steps <= nodes.size(); ++steps) {
    const Key& key = nodes[k].pose;
    V3 u{-key.rotation[1], -key.rotation[2], -key.rotation[3]};
    float w = key.rotation[0];
    V3 t = Cross(u, p) * 2.0f;
    p = p + t * w + Cross(u, t);
    p = p + V3{key.position[0], key.position[1], key.position[2]};
    k = nodes[k].parent;
  }
  return p;
}

// Sub-mesh k must belong to node k. The first vertex sets both corners, so their initial values
// don't count.
void RestBounds(const std::vector<Node>& nodes, Mesh& mesh) {
  bool first = true;
  for (uint32_t k = 0; k < mesh.subMeshes.size(); ++k) {
    for (const Vertex& v : mesh.subMeshes[k].vertices) {
      V3 q = RestPoint(nodes, k, {v.x, v.y, v.z});
      const float c[3] = {q.x, q.y, q.z};
      for (int i = 0; i < 3; ++i) {
        mesh.minCorner[i] = first ? c[i] : std::min(mesh.minCorner[i], c[i]);
        mesh.maxCorner[i] = first ? c[i] : std::max(mesh.maxCorner[i], c[i]);
      }
      first = false;
    }
  }
  float extent = 0.0f;
  for (int i = 0; i < 3; ++i) extent = std::max(extent, mesh.maxCorner[i] - mesh.minCorner[i]);
  // Half the longest side, not the distance to a corner: 4 x 2 x 3 gives 2.
  mesh.radius = 0.5f * extent;
}

}  // namespace

float Noise(V3 p, uint32_t seed) {
  // Floor, not truncation, keeps cells even below zero: -0.25 lies in cell -1 at fraction 0.75.
  int x0 = int(std::floor(p.x)), y0 = int(std::floor(p.y)), z0 = int(std::floor(p.z));
  float fx = Smooth(p.x - float(x0)), fy = Smooth(p.y - float(y0)), fz = Smooth(p.z - float(z0));
  float value = 0.0f;
  for (int corner = 0; corner < 8; ++corner) {
    int dx = corner & 1, dy = (corner >> 1) & 1, dz = (corner >> 2) & 1;
    // The eight weights sum to 1, so the result stays within 0..1.
    float w = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy) * (dz ? fz : 1 - fz);
    value += w * Lattice(x0 + dx, y0 + dy, z0 + dz, seed);
  }
  return value;
}

float Fractal(V3 p, uint32_t seed, int octaves) {
  float sum = 0.0f, amplitude = 0.5f, total = 0.0f;
  for (int i = 0; i < octaves; ++i) {
    sum += amplitude * Noise(p, seed + uint32_t(i));
    total += amplitude;
    p = p * 2.03f;
    amplitude *= 0.5f;
  }
  // Dividing by the amplitudes used, 0.875 for three octaves, brings the sum back to 0..1. At
  // least one octave is needed.
  return sum / total;
}

ModelFile StaticModel(const std::string& path, const MeshBuilder& builder) {
  ModelFile file;
  file.path = path;
  file.mesh.type = kStatic;
  file.mesh.subMeshes.push_back(builder.Build());
  ComputeBounds(file.mesh);
  return file;
}

ModelFile HierarchicalModel(const std::string& path, std::vector<Node>& nodes) {
  ModelFile file;
  file.path = path;
  file.mesh.type = kHierarchical;
  // Sub-meshes and poses keep the node order, which parent indices and RestBounds depend on.
  for (Node& node : nodes) {
    SubMesh subMesh = node.part.Build();
    subMesh.parent = node.parent;
    file.mesh.subMeshes.push_back(std::move(subMesh));
    file.mesh.nodePose.push_back(node.pose);
  }
  RestBounds(nodes, file.mesh);
  return file;
}

ModelFile AnimationFile(const std::string& path, std::vector<Clip> clips) {
  ModelFile file;
  file.path = path;
  file.kind = ModelFile::kAnimation;
  file.clips = std::move(clips);
  return file;
}

std::string Encode(const ModelFile& file, std::string* error) {
  switch (file.kind) {
    case ModelFile::kMesh:
      return WriteMesh(file.mesh, error);
    case ModelFile::kSkeleton:
      return WriteSkeleton(file.bones, error);
    case ModelFile::kAnimation:
      return WriteAnimation(file.clips, error);
  }
  return {};
}

std::vector<ModelFile> GameModels() {
  std::vector<ModelFile> files;
  AddSceneryModels(files);
  AddUnitModels(files);
  AddViewerModels(files);
  return files;
}

}  // namespace zmf
