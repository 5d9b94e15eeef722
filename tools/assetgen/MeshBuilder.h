#pragma once
// Procedural geometry for the game's models: boxes, spheres, surfaces of
// revolution and tori, each placed by a transform, gathered into one
// sub-mesh. Faces wind clockwise seen from outside (their normal by the
// corners' cross product points outward); corners at the same spot share a
// position index, so a closed part gives a closed edge-quad mesh.

#include <cstdint>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

#include "tools/assetgen/ZmfWriter.h"

namespace zmf {

struct V3 {
  float x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b);
V3 operator-(V3 a, V3 b);
V3 operator*(V3 a, float s);
float Dot(V3 a, V3 b);
V3 Cross(V3 a, V3 b);
float Length(V3 a);
V3 Normalize(V3 a);

// Scale (per axis), then a rotation about an axis, then a move.
struct Transform {
  V3 scale{1, 1, 1};
  V3 axis{0, 1, 0};
  float angle = 0.0f;
  V3 move;

  V3 Point(V3 p) const;
  V3 Normal(V3 n) const;
};
Transform At(float x, float y, float z);
Transform Scaled(float x, float y, float z, V3 move = {});
Transform Turned(V3 axis, float angle, V3 move = {});

class MeshBuilder {
 public:
  // A grid of cols x rows quads over (s, t) in [0, 1]^2; the texture
  // coordinates are (s * uScale, t * vScale).
  using Surface = std::function<void(float s, float t, V3& position, V3& normal)>;
  void AddGrid(int cols, int rows, const Surface& surface, const Transform& place,
               float uScale = 1.0f, float vScale = 1.0f);

  void AddBox(V3 half, const Transform& place);
  // An ellipsoid of the three radii.
  void AddSphere(V3 radii, int slices, int stacks, const Transform& place);
  // About the y axis: profile points (radius, height), first and last on
  // the axis for a closed body. Smooth normals along the profile unless a
  // point is repeated (a crease).
  void AddRevolved(const std::vector<std::pair<float, float>>& profile, int segments,
                   const Transform& place);
  // A ring about the y axis.
  void AddTorus(float ringRadius, float tubeRadius, int segments, int sides,
                const Transform& place);
  // Moves every vertex along its normal by the function of its position
  // (the same spot moves alike, so the mesh stays closed).
  void Displace(const std::function<float(V3)>& amount);

  // Flat shading: every face gets its own corners carrying its normal.
  void Facet();
  // Smooth shading: each spot's normal the mean of its faces' normals.
  void SmoothNormals();

  // Binds every vertex to bones: (bone, weight) pairs by position, at most
  // four, weights summing to 1.
  void Bind(const std::function<std::vector<std::pair<uint32_t, float>>(V3)>& weights);

  SubMesh Build() const;
  size_t VertexCount() const { return mVertices.size(); }

 private:
  uint16_t PositionIndex(V3 p);
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c);

  std::vector<Vertex> mVertices;
  std::vector<uint16_t> mIndices;
  std::vector<uint16_t> mPositionIndices;
  std::vector<Influence> mInfluences;
  uint32_t mInfluencesPerVertex = 0;
  std::map<std::tuple<int64_t, int64_t, int64_t>, uint16_t> mPositions;
  uint16_t mNextPosition = 0;
};

// A key of a rotation about an axis (radians) and a position.
Key MakeKey(float time, V3 position, V3 axis = {0, 1, 0}, float angle = 0.0f);

}  // namespace zmf
