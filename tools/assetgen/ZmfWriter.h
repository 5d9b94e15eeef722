#pragma once
// The writer of ZMF files (meshes, skeletons, keyframe animations), under
// the rules the engine's reader checks: every chunk Size exact, the chunks
// of every sub-mesh present (the influence chunk too, empty for rigid
// meshes), three indices per face, every index within its vertex list, at
// most four influences per vertex, parents within the list, at most 65535
// vertices and 21845 faces per sub-mesh, at least one key per track.

#include <cstdint>
#include <string>
#include <vector>

namespace zmf {

constexpr uint32_t kNoParent = 0xFFFFFFFFu;

enum MeshType : uint32_t { kStatic = 0, kHierarchical = 1, kSkinned = 2 };

struct Vertex {
  float x, y, z;
  float u, v;
  float nx, ny, nz;
};

struct Influence {
  float weight;
  uint32_t bone;
};

struct Key {
  float time = 0.0f;
  float position[3] = {0, 0, 0};
  float rotation[4] = {1, 0, 0, 0};  // w, x, y, z
};

struct SubMesh {
  uint32_t parent = kNoParent;
  std::vector<uint16_t> indices;          // three per face
  std::vector<uint16_t> positionIndices;  // the same corners by position
  std::vector<Vertex> vertices;
  uint32_t influencesPerVertex = 0;
  std::vector<Influence> influences;  // vertex by vertex
};

struct Mesh {
  MeshType type = kStatic;
  std::vector<SubMesh> subMeshes;
  // Bounds of every vertex; the radius field of the file.
  float minCorner[3] = {0, 0, 0};
  float maxCorner[3] = {0, 0, 0};
  float radius = 0.0f;
  // Hierarchical meshes: each node's pose relative to its parent.
  float poseLength = 0.0f;
  std::vector<Key> nodePose;
};

struct Bone {
  uint32_t parent = kNoParent;
  float offset[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct Clip {
  float length = 0.0f;
  std::vector<std::vector<Key>> tracks;  // track i drives bone (node) i
};

// Sets the bounds and radius from the vertices.
void ComputeBounds(Mesh& mesh);

// The file's bytes, or an empty string (with the reason in *error) when the
// data breaks a rule.
std::string WriteMesh(const Mesh& mesh, std::string* error);
std::string WriteSkeleton(const std::vector<Bone>& bones, std::string* error);
std::string WriteAnimation(const std::vector<Clip>& clips, std::string* error);

}  // namespace zmf
